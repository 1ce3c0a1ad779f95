/*
 * Keeps the list of actions and turns touches into state changes and events. A touch that begins
 * on an enabled control starts tracking; later touch calls do nothing unless tracking is on, and
 * an end or a cancel turns it off. The handlers update the highlight before sending their event,
 * so actions see the new state.
 */
#include "Kit/Control.h"

namespace veltrane::kit {

void Control::addInvoker(const void* target, unsigned events, std::function<bool(Control&)> invoke)
{
    _actions.push_back({ target, events, std::move(invoke) });
}

void Control::addAction(std::function<void(Control&)> action, unsigned events)
{
    // The wrapper reports true each time, as a closure has no target that could be gone.
    addInvoker(nullptr, events, [action = std::move(action)](Control& sender) {
        action(sender);
        return true;
    });
}

bool Control::hasActions(unsigned events) const
{
    for (const auto& a : _actions)
        if (a.events & events)
            return true;
    return false;
}

void Control::sendActionsForControlEvents(unsigned events)
{
    // Holds the control until the loop ends, as an action may drop the last other reference to it.
    auto keepAlive = weak_from_this().lock();
    // Copy: an action may add or remove actions, or release this control's owner.
    auto actions = _actions;
    // An action registered for several of the sent events runs once per call. One removed by an
    // earlier action in the same pass still runs, because the loop walks the copy.
    for (auto& action : actions)
        if (action.events & events)
            action.invoke(*this);
}

void Control::setEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::setSelected(bool selected)
{
    if (selected == _selected)
        return;
    _selected = selected;
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted == _highlighted)
        return;
    _highlighted = highlighted;
    setNeedsLayout();
    setNeedsDisplay();
}

unsigned Control::state() const
{
    // The bits add up: highlighted and disabled give 1 | 2 = 3, and no flag at all leaves 0.
    unsigned s = ControlStateNormal;
    if (_highlighted)
        s |= ControlStateHighlighted;
    if (!_enabled)
        s |= ControlStateDisabled;
    if (_selected)
        s |= ControlStateSelected;
    return s;
}

bool Control::touchIsInside(const Touch& touch) const
{
    Point p = touch.locationInView(this);
    // Edges included, as a finger lifted exactly on the border still counts.
    return p.x >= 0 && p.y >= 0 && p.x <= frame().width() && p.y <= frame().height();
}

void Control::touchesBegan(const Touch& touch)
{
    if (!_enabled)
        return;
    _tracking = true;
    setHighlighted(true);
    beginTracking(touch);
    sendActionsForControlEvents(ControlEventTouchDown);
}

void Control::touchesMoved(const Touch& touch)
{
    if (!_tracking)
        return;
    bool inside = touchIsInside(touch);
    // Tracking goes on outside the control: dragging out drops the highlight and dragging back in
    // restores it.
    setHighlighted(inside);
    sendActionsForControlEvents(inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside);
}

void Control::touchesEnded(const Touch& touch)
{
    if (!_tracking)
        return;
    // Taken before the virtual calls below, since the control must outlive them to send its event.
    auto keepAlive = weak_from_this().lock();
    _tracking = false;
    bool inside = touchIsInside(touch);
    setHighlighted(false);
    endTracking(touch, inside);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const Touch&)
{
    if (!_tracking)
        return;
    _tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

} // namespace veltrane::kit
