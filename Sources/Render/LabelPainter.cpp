/*
 * Translates a label's settings into a text style and draws the text in it. The shadow uses the
 * same style and is drawn first, so the text lies over it.
 */
#include "Render/LabelPainter.h"

#include "Render/Drawing.h"

namespace veltrane::render {

TextAlign LabelPainter::alignmentFor(kit::TextAlignment alignment)
{
    switch (alignment) {
    case kit::TextAlignment::Center:
        return TextAlign::Center;
    case kit::TextAlignment::Right:
        return TextAlign::Right;
    default:
        return TextAlign::Left;
    }
}

TextStyle LabelPainter::styleFor(const kit::Label& label, const kit::Rect& bounds)
{
    TextStyle style;
    style.text = label.text();
    style.font = label.displayFont();
    style.width = bounds.width();
    style.mode = label.lineBreakMode();
    style.numberOfLines = label.numberOfLines();
    style.alignment = alignmentFor(label.textAlignment());
    style.maximumHeight = bounds.height();
    return style;
}

void LabelPainter::paintContent(const kit::View& view, PaintContext& context) const
{
    const auto& label = static_cast<const kit::Label&>(view);
    // Without text there is no shadow either.
    if (label.text().empty())
        return;
    kit::Rect bounds { 0, 0, view.bounds().width(), view.bounds().height() };
    TextStyle style = styleFor(label, bounds);
    if (auto shadow = label.shadowColor()) {
        kit::Size offset = label.shadowOffset();
        // Only the rectangle moves: an offset of (0, -1) puts the shadow one point above the text,
        // with identical wrapping because the style keeps the original width and height.
        Drawing::drawText(context.cairo, style, bounds.offsetBy(offset.width, offset.height), *shadow);
    }
    kit::Color color = label.isHighlighted() ? label.highlightedTextColor() : label.textColor();
    Drawing::drawText(context.cairo, style, bounds, color);
}

} // namespace veltrane::render
