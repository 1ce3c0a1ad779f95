#pragma once

#include "APNSwitch/Screens/ApnListViewController.h"

#include <memory>

namespace veltrane {

// The private-network list: no built-in records, and a contact-add style add button.
class IntranetViewController : public ApnListViewController {
public:
    static const Traits listTraits;
    static std::shared_ptr<IntranetViewController> make()
    {
        return std::shared_ptr<IntranetViewController>(new IntranetViewController());
    }

private:
    IntranetViewController()
        : ApnListViewController(listTraits)
    {
    }
};

} // namespace veltrane
