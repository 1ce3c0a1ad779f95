/*
 * Declares the event and state masks and the control that ties them together. Targets and closures
 * become the same kind of entry, an event mask with a function to invoke, so sending an event is a
 * matter of testing masks and calling functions. Touch handlers drive the highlight and tracking
 * flags, and state() folds the flags into one mask.
 */
#pragma once

#include "Kit/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace veltrane::kit {

// Each event is one bit, so a single registration can name several: touch-up inside and outside
// together are 64 | 128 = 192.
enum ControlEvent : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
};

// Normal is the absence of the other bits, so it cannot be tested with &; compare with == instead.
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

// A view that turns touches into actions sent to targets per event. Targets are never owned: an
// action whose target is gone is skipped.
class Control : public View {
public:
    using View::View;
    const char* className() const override { return "Control"; }

    template <class T> void addTarget(const std::shared_ptr<T>& target, void (T::*action)(Control&), unsigned events)
    {
        // Captured weakly, so a target that owns this control does not form an ownership cycle
        // with it.
        std::weak_ptr<T> weak = target;
        addInvoker(target.get(), events, [weak, action](Control& sender) {
            // The lock keeps the target alive until its method returns, even if the method drops
            // the last other reference.
            auto strong = weak.lock();
            if (strong)
                ((*strong).*action)(sender);
            return strong != nullptr;
        });
    }
    // For methods that take no sender; the type of the member pointer selects the overload.
    template <class T> void addTarget(const std::shared_ptr<T>& target, void (T::*action)(), unsigned events)
    {
        std::weak_ptr<T> weak = target;
        addInvoker(target.get(), events, [weak, action](Control&) {
            auto strong = weak.lock();
            if (strong)
                ((*strong).*action)();
            return strong != nullptr;
        });
    }
    // A closure action; it must hold only weak handles on what it reaches.
    void addAction(std::function<void(Control&)> action, unsigned events);
    // Closures go as well as targets, since both live in one list.
    void removeAllTargets() { _actions.clear(); }
    bool hasActions(unsigned events) const;
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return _selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return _highlighted; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;
    bool isTracking() const { return _tracking; }

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

protected:
    // Subclasses that track values (switch, segments) hook in here.
    virtual void beginTracking(const Touch&) { }
    // The flag tells whether the touch ended inside the control. The call comes after the
    // highlight is dropped and before the touch-up event is sent.
    virtual void endTracking(const Touch&, bool) { }
    bool touchIsInside(const Touch& touch) const;

private:
    struct Action {
        // A bare address, null for closures. It may outlive the object, so calls go through the
        // weak handle inside invoke.
        const void* target;
        unsigned events;
        std::function<bool(Control&)> invoke;
    };
    void addInvoker(const void* target, unsigned events, std::function<bool(Control&)> invoke);

    std::vector<Action> _actions;
    bool _enabled = true;
    bool _selected = false;
    bool _highlighted = false;
    bool _tracking = false;
};

} // namespace veltrane::kit
