#pragma once

#include "Render/ViewPainter.h"

namespace veltrane::render {

// A text field: its border style or background image, the text (bullets when secure) or the grey
// placeholder, scrolled so that the end stays in view while typing, and a blinking caret while it
// has the focus.
class TextFieldPainter final : public ViewPainter {
public:
    void paintContent(const kit::View& view, PaintContext& context) const override;
    static constexpr double caretBlinkSeconds = 0.5;
};

} // namespace veltrane::render
