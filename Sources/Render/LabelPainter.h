#pragma once

#include "Kit/Label.h"
#include "Render/TextEngine.h"
#include "Render/ViewPainter.h"

namespace veltrane::render {

// A label's text: its display font (shrunk to fit when asked), colour or highlighted colour,
// alignment, wrapping or truncation within its line limit, an optional shadow, vertically centred in
// the bounds as the platform draws it.
class LabelPainter final : public ViewPainter {
public:
    void paintContent(const kit::View& view, PaintContext& context) const override;
    // How the label's settings become a text style for a frame of `bounds`.
    static TextStyle styleFor(const kit::Label& label, const kit::Rect& bounds);
    static TextAlign alignmentFor(kit::TextAlignment alignment);
};

} // namespace veltrane::render
