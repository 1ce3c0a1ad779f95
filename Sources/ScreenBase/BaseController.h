#pragma once

#include "Kit/View.h"
#include "Kit/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace veltrane {

// The base of the four area screens: puts the notification bell in the navigation bar and pushes
// the notification list when it is tapped. The bell and the list live with the notification
// screens, above this class, so the shell plugs their makers in at start-up; until it does, the
// screen shows no bell.
class BaseController : public kit::ViewController {
public:
    struct Hooks {
        // The bell view; `onTap` calls onMessage on this screen while it lives.
        std::function<std::shared_ptr<kit::View>(std::function<void()> onTap)> makeBell;
        // A new notification list screen, pushed by onMessage.
        std::function<std::shared_ptr<kit::ViewController>()> makeNotificationList;
    };
    static void setHooks(Hooks hooks);
    static const Hooks& hooks();

    void viewDidLoad() override;
    // Pushes a new notification list, animated.
    virtual void onMessage();
    // Screens that can refresh override this.
    virtual void onRefresh() { }

    // The bell in the navigation bar, if the hooks made one.
    std::shared_ptr<kit::View> bellView() const { return _bell; }

private:
    std::shared_ptr<kit::View> _bell;
};

} // namespace veltrane
