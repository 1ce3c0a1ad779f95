#pragma once

#include "Render/ViewPainter.h"

namespace veltrane::render {

// A switch: the rounded track (on tint or grey) and the round knob at its end.
class SwitchPainter final : public ViewPainter {
public:
    void paintContent(const kit::View& view, PaintContext& context) const override;
};

// Segments side by side in one rounded outline, the selected one filled with the tint.
class SegmentedControlPainter final : public ViewPainter {
public:
    void paintContent(const kit::View& view, PaintContext& context) const override;
};

// The page dots, the current one in its own colour.
class PageControlPainter final : public ViewPainter {
public:
    void paintContent(const kit::View& view, PaintContext& context) const override;
};

// Twelve spokes fading behind the leading one, which moves with the clock while animating.
class ActivityIndicatorPainter final : public ViewPainter {
public:
    void paintContent(const kit::View& view, PaintContext& context) const override;
};

} // namespace veltrane::render
