#pragma once

#include "Kit/View.h"

namespace veltrane::kit {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// A spinner. Hidden while stopped unless told otherwise; its turn is a function of the clock.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    const char* className() const override { return "ActivityIndicatorView"; }

    ActivityIndicatorStyle style() const { return _style; }
    void setStyle(ActivityIndicatorStyle style);
    Color color() const { return _color; }
    void setColor(Color color) { setDrawnValue(_color, color); }
    bool hidesWhenStopped() const { return _hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return _animating; }
    // Which of the twelve spokes leads at this moment (one turn a second).
    int leadingSpoke() const;

private:
    ActivityIndicatorStyle _style;
    Color _color;
    bool _hidesWhenStopped = true;
    bool _animating = false;
    double _startTime = 0;
};

} // namespace veltrane::kit
