#pragma once

#include "Kit/Geometry.h"

namespace veltrane::render {

// Where the screen's picture sits in a window of any size: as large as fits with the screen's
// aspect kept, centred, the rest a neutral border. The same transform maps pointer positions in
// the window to screen points and back, so a click lands where the picture shows it.
class LetterboxTransform {
public:
    LetterboxTransform(kit::Size screenPoints, kit::Size windowSize);

    // The picture's rectangle in window coordinates.
    kit::Rect pictureRect() const { return _picture; }
    // Window units per screen point.
    double scale() const { return _scale; }
    kit::Point toScreen(kit::Point windowPoint) const;
    kit::Point toWindow(kit::Point screenPoint) const;
    // Whether a window position falls on the picture (the border takes no touches).
    bool isOnPicture(kit::Point windowPoint) const;

    // The smallest window that keeps the screen's text legible: one window unit per point.
    static kit::Size minimumWindowSize(kit::Size screenPoints) { return screenPoints; }

private:
    kit::Size _screen;
    kit::Rect _picture;
    double _scale = 1;
};

} // namespace veltrane::render
