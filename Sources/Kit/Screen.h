#pragma once

#include "Kit/Geometry.h"

namespace veltrane::kit {

// The handset's screen: 320 × 480 points at scale 2 unless the host picks another size
// (320 × 568, 768 × 1024).
class Screen {
public:
    static constexpr double statusBarHeight = 20;

    static Screen& main();

    Rect bounds() const { return { 0, 0, _size.width, _size.height }; }
    double scale() const { return _scale; }
    void setSize(Size size) { _size = size; }
    void setScale(double scale) { _scale = scale; }
    // The area below the status bar, or the whole screen when the bar is hidden.
    Rect applicationFrame() const;

private:
    Size _size { 320, 480 };
    double _scale = 2;
};

} // namespace veltrane::kit
