/*
 * Draws the index strip in one pass: first the track if a finger is down, then the titles over it.
 * The height is split evenly among the titles, and that share also sets the font size.
 */
#include "Render/SectionIndexPainter.h"

#include "Kit/TableSectionIndexView.h"
#include "Render/Drawing.h"

#include <algorithm>

namespace veltrane::render {

void SectionIndexPainter::paintContent(const kit::View& view, PaintContext& context) const
{
    const auto& index = static_cast<const kit::TableSectionIndexView&>(view);
    const auto& titles = index.titles();
    if (titles.empty())
        return;
    cairo_t* cairo = context.cairo;
    kit::Rect bounds { 0, 0, view.bounds().width(), view.bounds().height() };
    // The radius is half the inset width, so the track ends in half circles.
    if (index.isTracking())
        Drawing::fillRect(cairo, bounds.insetBy(3, 2), kit::Color::white(0, 0.2), (bounds.width() - 6) / 2);
    // The early return for no titles keeps this from dividing by zero. A 270 point strip with 27
    // titles gives steps of 10 and an 8 point font.
    double step = bounds.height() / static_cast<double>(titles.size());
    kit::Font font = kit::Font::boldSystemFont(std::clamp(step * 0.8, 6.0, 12.0));
    kit::Color colour = index.isTracking() ? kit::Color::whiteColor() : kit::Color::rgb(0.4, 0.45, 0.5);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        kit::Rect slot { 0, step * static_cast<double>(i), bounds.width(), step };
        Drawing::drawText(
            cairo, { titles[i], font, bounds.width(), kit::LineBreakMode::Clip, 1, TextAlign::Center }, slot, colour);
    }
}

} // namespace veltrane::render
