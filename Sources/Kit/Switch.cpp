#include "Kit/Switch.h"

namespace veltrane::kit {

Switch::Switch()
    : Switch(Rect { { 0, 0 }, standardSize })
{
}

// The platform gives every switch its own size whatever frame it is made with.
Switch::Switch(Rect frame)
    : Control(Rect { frame.origin, standardSize })
{
}

void Switch::setOn(bool on, bool animated)
{
    (void)animated;
    if (on == _on)
        return;
    _on = on;
    setNeedsDisplay();
}

void Switch::endTracking(const Touch& touch, bool inside)
{
    (void)touch;
    if (!inside)
        return;
    _on = !_on;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged);
}

} // namespace veltrane::kit
