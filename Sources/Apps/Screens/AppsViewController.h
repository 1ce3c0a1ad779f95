#pragma once

#include "Shell/Base/BaseController.h"

namespace veltrane {

// Placeholder until the screen is built: its class, tab icon and the bell.
class AppsViewController : public BaseController {
public:
    std::string iconImageName() const override { return "Apps"; }
};

} // namespace veltrane
