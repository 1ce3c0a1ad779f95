#pragma once

#include "Kit/Geometry.h"

#include <cairo.h>

#include <string>

namespace veltrane::render {

// The handset's status bar over the top 20 points of the screen: the time in the middle and the
// battery on the right, white on black as the platform's default bar.
class StatusBarPainter {
public:
    static void paint(cairo_t* cairo, double width, const std::string& timeText, double batteryLevel = 1);
    // "14:05" from the wall clock.
    static std::string currentTimeText();
};

} // namespace veltrane::render
