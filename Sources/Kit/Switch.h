#pragma once

#include "Kit/Control.h"

namespace veltrane::kit {

// An on/off switch; a tap flips it and sends "value changed". Setting it from code sends nothing.
class Switch : public Control {
public:
    static constexpr Size standardSize { 94, 27 };

    Switch();
    explicit Switch(Rect frame);
    const char* className() const override { return "Switch"; }

    bool isOn() const { return _on; }
    static constexpr double toggleDuration = 0.2;
    // Animated, the new position fades in over the old.
    void setOn(bool on, bool animated = false);
    std::optional<Color> onTintColor() const { return _onTint; }
    void setOnTintColor(std::optional<Color> color) { setDrawnValue(_onTint, color); }

protected:
    void endTracking(const Touch& touch, bool inside) override;

private:
    bool _on = false;
    std::optional<Color> _onTint;
};

} // namespace veltrane::kit
