#pragma once

#include "Render/ImageSurfaceCache.h"

#include "Kit/Geometry.h"

#include <cairo.h>

#include <vector>

namespace veltrane::render {

// What a painter gets: the Cairo context with the view's own coordinates already set up (the
// origin at the top-left of its bounds, in points), the time of the frame (spinners and carets move
// with the run loop's clock) and the picture cache.
struct PaintContext {
    cairo_t* cairo = nullptr;
    double now = 0;
    double scale = 2;
    ImageSurfaceCache* images = nullptr;
    // Raised by painters of things that move on their own (a spinning indicator, a blinking
    // caret): the host then draws the next frame even when nothing in the tree changed.
    bool keepsAnimating = false;
    // The damaged rectangles (window points) when a frame redraws several apart; views touching
    // none of them are skipped.
    const std::vector<kit::Rect>* damage = nullptr;
    // The view's opacity, for a painter that applies it itself (a lone picture needs no group).
    double alpha = 1;
};

} // namespace veltrane::render
