#pragma once

#include "Shell/Base/BaseController.h"

namespace veltrane {

// Placeholder until the screen is built: its class, tab icon and the bell.
class ContactsViewController : public BaseController {
public:
    std::string iconImageName() const override { return "Contacts"; }
};

} // namespace veltrane
