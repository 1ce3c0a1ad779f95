#include "Notifications/Screens/NotificationScreens.h"

#include "Notifications/Screens/MessageView.h"
#include "Notifications/Screens/NotificationListController.h"

namespace veltrane {

BaseController::Hooks NotificationScreens::baseControllerHooks(DataLoader& loader)
{
    BaseController::Hooks hooks;
    hooks.makeBell = [&loader](std::function<void()> onTap) -> std::shared_ptr<kit::View> {
        auto bell = MessageView::messageView(loader);
        bell->button()->addAction(
            [onTap = std::move(onTap)](kit::Control&) { onTap(); }, kit::ControlEventTouchUpInside);
        return bell;
    };
    hooks.makeNotificationList
        = [&loader]() -> std::shared_ptr<kit::ViewController> { return kit::make<NotificationListController>(loader); };
    return hooks;
}

} // namespace veltrane
