#pragma once

#include "Kit/Geometry.h"

#include <memory>

namespace veltrane::kit {

class View;
class Window;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One finger on the screen. Locations are kept in window coordinates and converted on demand, so a
// view that moves under the finger (a scrolling list) still reads the right place.
struct Touch {
    TouchPhase phase = TouchPhase::Began;
    Point locationInWindow;
    Point previousLocationInWindow;
    Point startLocationInWindow;
    double timestamp = 0;
    double startTimestamp = 0;
    int tapCount = 1;
    std::weak_ptr<View> view; // the view the touch began on
    Window* window = nullptr;

    Point locationInView(const View* target) const;
};

} // namespace veltrane::kit
