/*
 * Draws a button's own look in two separate passes. The content pass chooses by button type: a
 * pressed fill for rounded buttons and a circled glyph for the system types. The overlay pass
 * concerns custom buttons only, and shades the picture they show while pressed. Both cast the view
 * without a check, so this painter must be given buttons only.
 */
#include "Render/ButtonPainter.h"

#include "Kit/Button.h"
#include "Render/Drawing.h"

#include <algorithm>
#include <cmath>

namespace veltrane::render {

namespace {

    const kit::Color pressedBlue = kit::Color::rgb(0.02, 0.45, 0.96);

    void drawCircleGlyph(cairo_t* cairo, const kit::Rect& bounds, const kit::Color& fill, const std::string& glyph)
    {
        // At most 22 across and never larger than the button: a 30 by 16 button gets a circle of
        // 16, starting at x = 15 - 8 = 7.
        double diameter = std::min({ bounds.width(), bounds.height(), 22.0 });
        kit::Rect circle { bounds.midX() - diameter / 2, bounds.midY() - diameter / 2, diameter, diameter };
        Drawing::fillRect(cairo, circle, fill, diameter / 2);
        Drawing::strokeRect(cairo, circle, kit::Color::whiteColor(), 2, diameter / 2);
        Drawing::drawText(cairo,
            { glyph, kit::Font::boldSystemFont(diameter * 0.7), circle.width(), kit::LineBreakMode::Clip, 1,
                TextAlign::Center },
            circle, kit::Color::whiteColor());
    }

} // namespace

void ButtonPainter::paintContent(const kit::View& view, PaintContext& context) const
{
    const auto& button = static_cast<const kit::Button&>(view);
    // Drawing starts at the view's own corner, so the origin of its bounds is dropped.
    kit::Rect bounds { 0, 0, view.bounds().width(), view.bounds().height() };
    cairo_t* cairo = context.cairo;
    switch (button.buttonType()) {
    case kit::ButtonType::RoundedRect:
        // A background image takes the place of the blue, so the fill is left out when there is
        // one.
        if (button.isHighlighted() && button.currentBackgroundImage().isEmpty())
            Drawing::fillRect(cairo, bounds, pressedBlue, view.layer().cornerRadius);
        break;
    case kit::ButtonType::DetailDisclosure:
        drawCircleGlyph(cairo, bounds, button.isHighlighted() ? kit::Color::rgb(0.1, 0.3, 0.7) : pressedBlue, "›");
        break;
    case kit::ButtonType::InfoLight:
    case kit::ButtonType::InfoDark:
        drawCircleGlyph(cairo, bounds,
            button.buttonType() == kit::ButtonType::InfoLight ? kit::Color::white(0.8, 1) : kit::Color::darkGrayColor(),
            "i");
        break;
    case kit::ButtonType::ContactAdd:
        // An image given to the button takes the place of its own plus sign.
        if (button.currentImage().isEmpty())
            drawCircleGlyph(cairo, bounds, pressedBlue, "+");
        break;
    // Custom buttons have nothing of their own here; their pressed look comes from paintOverlay.
    case kit::ButtonType::Custom:
        break;
    }
}

void ButtonPainter::paintOverlay(const kit::View& view, PaintContext& context) const
{
    const auto& button = static_cast<const kit::Button&>(view);
    if (!button.isHighlighted())
        return;
    // The system types show being pressed, if at all, in paintContent.
    if (button.buttonType() != kit::ButtonType::Custom || !button.adjustsImageWhenHighlighted())
        return;
    // A pressed picture button darkens where its pictures are.
    kit::Image picture = button.currentBackgroundImage();
    std::shared_ptr<kit::ImageView> pictureView = button.backgroundView();
    // The background image comes first; the foreground image is shaded only when there is no
    // background. Picture and view are switched together, so the shade is placed by the view that
    // shows that picture.
    if (picture.isEmpty()) {
        picture = button.currentImage();
        pictureView = button.imageView();
    }
    if (picture.isEmpty() || !pictureView || pictureView->isHidden())
        return;
    kit::Rect rect = pictureView->frame();
    // A stretchable picture covers its view's whole frame; any other is placed by the content
    // mode, and the shade must follow it there.
    if (!picture.isStretchable())
        rect = Drawing::imageRect(picture.size(), rect, pictureView->contentMode());
    // Painted through the picture as a mask, so the shade takes its shape instead of a plain
    // rectangle.
    Drawing::drawImageMask(context, picture, rect, kit::Color::blackColor().withAlpha(0.35));
}

} // namespace veltrane::render
