#pragma once

#include "Kit/View.h"

namespace veltrane {

// A spinning activity indicator, 20 × 20 points, grey or white. The view layer has no indicator of
// its own yet; the widgets use this one until it does.
class ActivityIndicator : public kit::View {
public:
    enum class Style { Gray, White };
    static constexpr double side = 20;

    explicit ActivityIndicator(Style style = Style::Gray);
    const char* className() const override { return "ActivityIndicatorView"; }

    Style style() const { return _style; }
    bool isAnimating() const { return _animating; }
    void startAnimating();
    void stopAnimating();
    // Hidden while stopped (the default), as the lists expect.
    bool hidesWhenStopped() const { return _hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

private:
    Style _style;
    bool _animating = false;
    bool _hidesWhenStopped = true;
};

} // namespace veltrane
