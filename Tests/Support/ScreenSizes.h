#pragma once

// Header-only: it needs the view layer, and only screen tests include it.
#include "Kit/Screen.h"
#include "Platform/MainScreen.h"

#include <string>
#include <vector>

namespace veltrane::testsupport {

// The screens the app supports besides the 320 × 480 one every test starts on, with the suffix their
// golden pictures carry ("News/NewsList-320x568").
struct SupportedScreen {
    kit::Size size;
    std::string name;
};

inline const std::vector<SupportedScreen>& otherScreens()
{
    static const std::vector<SupportedScreen> screens { { { 320, 568 }, "320x568" }, { { 768, 1024 }, "768x1024" } };
    return screens;
}

// Puts Kit's screen and the platform's at `size` for as long as it lives, then back to 320 × 480.
class ScreenSizeScope {
public:
    explicit ScreenSizeScope(kit::Size size) { use(size); }
    ~ScreenSizeScope() { use({ 320, 480 }); }
    ScreenSizeScope(const ScreenSizeScope&) = delete;
    ScreenSizeScope& operator=(const ScreenSizeScope&) = delete;

    static void use(kit::Size size)
    {
        kit::Screen::main().setSize(size);
        MainScreen::setBoundsSize({ size.width, size.height });
    }
};

} // namespace veltrane::testsupport
