#pragma once

#include "Render/ViewPainter.h"

namespace veltrane::render {

// What a button draws besides its title label and image views (which draw themselves): the rounded
// button's blue pressed state, the glyphs of the system button types, and the pressed look of
// custom buttons (a darkened picture, or a glow when it shows touches).
class ButtonPainter final : public ViewPainter {
public:
    void paintContent(const kit::View& view, PaintContext& context) const override;
    void paintOverlay(const kit::View& view, PaintContext& context) const override;
};

} // namespace veltrane::render
