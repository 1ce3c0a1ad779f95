/*
 * Shares one screen object and takes a shown status bar off its area: 320 × 480 leaves 320 × 460.
 */
#include "Kit/Screen.h"

#include "Kit/Application.h"

namespace veltrane::kit {

Screen& Screen::main()
{
    static Screen screen;
    return screen;
}

Rect Screen::applicationFrame() const
{
    double top = Application::shared().isStatusBarHidden() ? 0 : statusBarHeight;
    return { 0, top, _size.width, _size.height - top };
}

} // namespace veltrane::kit
