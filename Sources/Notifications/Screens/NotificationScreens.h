#pragma once

#include "Core/DataLoader.h"
#include "ScreenBase/BaseController.h"

namespace veltrane {

// What the area screens' base needs from the notification screens: the bell for the navigation bar
// and the list it opens. The shell installs these at start-up with BaseController::setHooks.
class NotificationScreens {
public:
    static BaseController::Hooks baseControllerHooks(DataLoader& loader = DataLoader::loader());
};

} // namespace veltrane
