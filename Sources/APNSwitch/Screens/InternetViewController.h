#pragma once

#include "APNSwitch/Screens/ApnListViewController.h"

#include <memory>

namespace veltrane {

// The public-network list: it restores the two built-in records before it loads, and its add button is an image button.
class InternetViewController : public ApnListViewController {
public:
    static const Traits listTraits;
    static std::shared_ptr<InternetViewController> make()
    {
        return std::shared_ptr<InternetViewController>(new InternetViewController());
    }

private:
    InternetViewController()
        : ApnListViewController(listTraits)
    {
    }
};

} // namespace veltrane
