/*
 * Keeps the animating flag and the view's visibility in step; it begins stopped and therefore
 * hidden.
 */
#include "Widgets/ActivityIndicator.h"

namespace veltrane {

ActivityIndicator::ActivityIndicator(Style style) : kit::View(kit::Rect{0, 0, side, side}), _style(style)
{
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicator::startAnimating()
{
    _animating = true;
    setHidden(false);
    setNeedsDisplay();
}

void ActivityIndicator::stopAnimating()
{
    _animating = false;
    if (_hidesWhenStopped)
        setHidden(true);
    setNeedsDisplay();
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    _hidesWhenStopped = hides;
    // Applied at once: passing false reveals a stopped indicator, while a running one stays
    // visible either way.
    setHidden(hides && !_animating);
}

} // namespace veltrane
