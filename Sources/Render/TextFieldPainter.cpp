/*
 * Paints a text field from back to front: background or border, then the clipped text or
 * placeholder, then the blinking caret while editing. The frame style picks the side inset, and
 * the area left by it places both text and caret. The measured text width decides how far a long
 * line slides and where the caret stands.
 */
#include "Render/TextFieldPainter.h"

#include "Kit/TextField.h"
#include "Render/Drawing.h"
#include "Render/LabelPainter.h"

#include <algorithm>
#include <cmath>

namespace veltrane::render {

void TextFieldPainter::paintContent(const kit::View& view, PaintContext& context) const
{
    const auto& field = static_cast<const kit::TextField&>(view);
    cairo_t* cairo = context.cairo;
    kit::Rect bounds { 0, 0, view.bounds().width(), view.bounds().height() };
    double inset = 2;
    // A background image replaces the border style altogether.
    if (!field.background().isEmpty()) {
        Drawing::drawImage(context, field.background(), bounds);
        inset = 6;
    } else {
        switch (field.borderStyle()) {
        case kit::TextBorderStyle::Line:
            Drawing::strokeRect(cairo, bounds, kit::Color::blackColor(), 1);
            inset = 4;
            break;
        case kit::TextBorderStyle::Bezel:
            Drawing::fillRect(cairo, bounds, kit::Color::whiteColor());
            Drawing::strokeRect(cairo, bounds, kit::Color::grayColor(), 1.5);
            inset = 5;
            break;
        case kit::TextBorderStyle::RoundedRect:
            Drawing::fillRect(cairo, bounds, kit::Color::whiteColor(), 6);
            Drawing::strokeRect(cairo, bounds, kit::Color::white(0.6, 1), 1, 6);
            inset = 8;
            break;
        case kit::TextBorderStyle::None:
            break;
        }
    }
    kit::Rect area = bounds.insetBy(inset, 0);
    std::string shown = field.displayText();
    bool placeholder = shown.empty();
    // A width of 0 measures the line at its full length, which the slide below needs.
    TextStyle style { placeholder ? field.placeholder() : shown, field.font(), 0, kit::LineBreakMode::Clip, 1,
        LabelPainter::alignmentFor(field.textAlignment()) };
    double textWidth = shown.empty() ? 0 : TextEngine::shared().measure(style).width;
    // The end of a long text stays in view: the line slides left by what does not fit.
    double slide = placeholder ? 0 : std::max(0.0, textWidth - area.width());
    cairo_save(cairo);
    cairo_rectangle(cairo, area.x(), 0, area.width(), bounds.height());
    cairo_clip(cairo);
    // The slide assumes the line starts at the left. Centre or right alignment would shift it a
    // second time.
    if (slide > 0)
        style.alignment = TextAlign::Left;
    Drawing::drawText(
        cairo, style, area.offsetBy(-slide, 0), placeholder ? kit::Color::white(0.7, 1) : field.textColor());
    // The clip ends before the caret is drawn, as a caret at the right edge lies just outside the
    // text area.
    cairo_restore(cairo);

    if (!field.isEditing())
        return;
    // Set before the blink test, so that it also holds in the half of the cycle where the caret is
    // hidden.
    context.keepsAnimating = true;
    // One cycle lasts two blink lengths, with the caret shown in the first. Negative times count
    // as 0.
    bool visible = std::fmod(std::max(0.0, context.now), 2 * caretBlinkSeconds) < caretBlinkSeconds;
    if (!visible)
        return;
    double caretX = area.x() + std::min(textWidth, area.width());
    // Centred text ends half its width right of the middle: 40 wide around 100 puts the caret at
    // 120. With only a placeholder the width is 0, so the caret stands in the middle.
    if (slide <= 0 && style.alignment == TextAlign::Center)
        caretX = area.midX() + textWidth / 2;
    else if (slide <= 0 && style.alignment == TextAlign::Right)
        caretX = area.maxX();
    double caretHeight = field.font().lineHeight();
    Drawing::fillRect(
        cairo, { caretX, (bounds.height() - caretHeight) / 2, 2, caretHeight }, kit::Color::rgb(0.26, 0.42, 0.95));
}

} // namespace veltrane::render
