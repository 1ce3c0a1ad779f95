#include "Kit/Switch.h"

#include "Kit/Animation.h"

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
    if (on == _on)
        return;
    auto change = [&] {
        _on = on;
        setNeedsDisplay();
    };
    if (!animated || !window()) {
        change();
        return;
    }
    // The old position gives way to the new one.
    AnimationOptions options;
    options.duration = toggleDuration;
    Animation::transition(*this, Transition::Fade, options, change);
}

void Switch::endTracking(const Touch&, bool inside)
{
    if (!inside)
        return;
    _on = !_on;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged);
}

} // namespace veltrane::kit
