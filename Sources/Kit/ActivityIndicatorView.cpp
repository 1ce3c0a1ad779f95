/*
 * Keeps a spinner's state without a timer of its own: starting notes the main run loop's time, and
 * the leading spoke is worked out from the time elapsed whenever it is asked for.
 */
#include "Kit/ActivityIndicatorView.h"

#include "Platform/RunLoop.h"

#include <cmath>

namespace veltrane::kit {

namespace {
    double sideFor(ActivityIndicatorStyle style)
    {
        return style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
    }
    Color colorFor(ActivityIndicatorStyle style)
    {
        return style == ActivityIndicatorStyle::Gray ? Color::grayColor() : Color::whiteColor();
    }
} // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : View(Rect { 0, 0, sideFor(style), sideFor(style) })
    , _style(style)
    , _color(colorFor(style))
{
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style)
{
    _style = style;
    // Replaces any colour given through setColor, so a custom colour has to be set after the
    // style.
    _color = colorFor(style);
    // Read before the frame changes, so the spinner resizes around its middle: going from 20 to 37
    // moves the origin by 8.5 up and left.
    Point c = center();
    setFrame({ c.x - sideFor(style) / 2, c.y - sideFor(style) / 2, sideFor(style), sideFor(style) });
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    _hidesWhenStopped = hides;
    if (!_animating)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    // A repeated start keeps the first start time, so the turn does not jump back.
    if (_animating)
        return;
    _animating = true;
    _startTime = RunLoop::main().now();
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating()
{
    _animating = false;
    if (_hidesWhenStopped)
        setHidden(true);
}

int ActivityIndicatorView::leadingSpoke() const
{
    if (!_animating)
        return 0;
    double turns = RunLoop::main().now() - _startTime;
    // The fraction of the current second picks the spoke: after 2.75 seconds, 0.75 * 12 gives
    // spoke 9.
    return static_cast<int>(std::floor((turns - std::floor(turns)) * 12)) % 12;
}

} // namespace veltrane::kit
