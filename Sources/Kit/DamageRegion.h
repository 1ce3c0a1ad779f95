#pragma once

#include "Kit/Geometry.h"

#include <vector>

namespace veltrane::kit {

// Where a window's picture changed since it was last drawn, in window points. Rectangles that touch
// merge; a few apart stay apart, so that two small changes at opposite ends of the screen do not redraw
// everything between them. Past that many they merge into their bounding box.
class DamageRegion {
public:
    void add(const Rect& rect);
    // Everything: the next frame is drawn whole.
    void addAll() { _all = true; }
    void add(const DamageRegion& other);
    void clear();

    bool isEmpty() const { return !_all && _rects.empty(); }
    bool coversAll() const { return _all; }
    const std::vector<Rect>& rects() const { return _rects; }
    Rect bounds() const;

private:
    static constexpr std::size_t separateRects = 6;

    std::vector<Rect> _rects;
    bool _all = false;
};

} // namespace veltrane::kit
