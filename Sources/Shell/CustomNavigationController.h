#pragma once

#include "Kit/NavigationController.h"

#include <memory>

namespace veltrane {

// Every navigation stack of the shell. Screens pushed above the root get the shared back arrow
// ("BackIcon.png") as their left button, and the shell's bar follows each shown screen's
// hides-bottom-bar-when-pushed flag. Make one with `withRootViewController` (the stack is its own
// navigation delegate, which needs a shared handle).
class CustomNavigationController : public kit::NavigationController, public kit::NavigationControllerDelegate {
public:
    static constexpr const char* backIconName = "BackIcon.png";

    static std::shared_ptr<CustomNavigationController> withRootViewController(
        std::shared_ptr<kit::ViewController> root);
    explicit CustomNavigationController(std::shared_ptr<kit::ViewController> root);

    // The screen that hears the application entering the background (the APN home); mostly none.
    std::shared_ptr<kit::ViewController> firstViewController() const { return _firstViewController.lock(); }
    void setFirstViewController(const std::shared_ptr<kit::ViewController>& controller)
    {
        _firstViewController = controller;
    }

    void pushViewController(std::shared_ptr<kit::ViewController> controller, bool animated) override;
    void willShowViewController(
        kit::NavigationController& nav, kit::ViewController& controller, bool animated) override;
    std::string iconImageName() const override;

    // What the back arrow sends to the screen it sits on: that screen's stack pops, animated.
    static void popSelf(kit::ViewController& controller);

private:
    std::weak_ptr<kit::ViewController> _firstViewController;
};

} // namespace veltrane
