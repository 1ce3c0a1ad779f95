/*
 * Builds each area screen's bell and opens the notification list through two makers kept in one
 * process-wide slot. The bell's maker is read once, when a view loads, so hooks set later add no
 * bell to a screen already loaded; the list's maker is read at each tap.
 */
#include "ScreenBase/BaseController.h"

#include "Kit/BarButtonItem.h"
#include "Kit/NavigationController.h"

namespace veltrane {

namespace {

    BaseController::Hooks& installedHooks()
    {
        static BaseController::Hooks hooks;
        return hooks;
    }

} // namespace

void BaseController::setHooks(Hooks hooks)
{
    installedHooks() = std::move(hooks);
}

const BaseController::Hooks& BaseController::hooks()
{
    return installedHooks();
}

void BaseController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    if (!hooks().makeBell)
        return;
    // Weak, because this screen owns the bell and the bell may keep the callback: a strong pointer
    // would tie the two in a cycle.
    std::weak_ptr<ViewController> weak = weak_from_this();
    _bell = hooks().makeBell([weak] {
        if (auto screen = std::dynamic_pointer_cast<BaseController>(weak.lock()))
            screen->onMessage();
    });
    if (_bell)
        navigationItem().setRightBarButtonItem(kit::BarButtonItem::withCustomView(_bell));
}

void BaseController::onMessage()
{
    auto* stack = navigationController();
    if (!stack || !hooks().makeNotificationList)
        return;
    if (auto list = hooks().makeNotificationList())
        stack->pushViewController(std::move(list), true);
}

} // namespace veltrane
