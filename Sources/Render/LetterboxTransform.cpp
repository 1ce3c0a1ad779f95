/*
 * Fits the screen into the window once, in the constructor; the conversions then use only the
 * stored origin and scale, and undo each other.
 */
#include "Render/LetterboxTransform.h"

#include <algorithm>

namespace veltrane::render {

LetterboxTransform::LetterboxTransform(kit::Size screenPoints, kit::Size windowSize)
    : _screen(screenPoints)
{
    // Avoids dividing by zero: the scale stays 1.
    if (screenPoints.isEmpty() || windowSize.isEmpty()) {
        _picture = { { 0, 0 }, windowSize };
        return;
    }
    // The tighter side decides: 320x480 points in an 800x960 window give min(2.5, 2) = 2, a
    // 640x960 picture at x = 80.
    _scale = std::min(windowSize.width / screenPoints.width, windowSize.height / screenPoints.height);
    double width = screenPoints.width * _scale, height = screenPoints.height * _scale;
    // Whole window units, so the border is the same on both sides give or take one.
    double x = std::floor((windowSize.width - width) / 2), y = std::floor((windowSize.height - height) / 2);
    _picture = { x, y, width, height };
}

kit::Point LetterboxTransform::toScreen(kit::Point windowPoint) const
{
    return { (windowPoint.x - _picture.x()) / _scale, (windowPoint.y - _picture.y()) / _scale };
}

kit::Point LetterboxTransform::toWindow(kit::Point screenPoint) const
{
    return { _picture.x() + screenPoint.x * _scale, _picture.y() + screenPoint.y * _scale };
}

bool LetterboxTransform::isOnPicture(kit::Point windowPoint) const
{
    // Right and bottom edges are excluded: in that example 80 is on the picture, 720 is not.
    return windowPoint.x >= _picture.minX() && windowPoint.x < _picture.maxX() && windowPoint.y >= _picture.minY()
        && windowPoint.y < _picture.maxY();
}

} // namespace veltrane::render
