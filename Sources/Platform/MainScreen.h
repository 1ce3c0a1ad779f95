#pragma once

namespace veltrane {

// The size of the handset's main screen in points. On a desktop it is a setting: 320 x 480 by
// default, 320 x 568 (4-inch) or 768 x 1024 (tablet) through setBoundsSize() (the app's command
// line) or the VELTRANE_SCREEN environment variable ("320x568").
class MainScreen {
public:
    struct Size {
        double width = 320;
        double height = 480;
        bool operator==(const Size&) const = default;
    };

    static Size boundsSize();
    static void setBoundsSize(Size size);
    // Back to the environment's or the default size.
    static void resetBoundsSize();
    static constexpr double scale = 2;
};

} // namespace veltrane
