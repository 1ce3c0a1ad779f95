/*
 * Paints a navigation bar's face and then the bodies of its items, all in the bar's own
 * coordinates. A custom background image replaces everything else here, item bodies included.
 */
#include "Render/NavigationBarPainter.h"

#include "Kit/NavigationBar.h"
#include "Render/Drawing.h"

namespace veltrane::render {

namespace {

    // Traces a button body whose left side narrows to a tip at mid-height. The tip's depth follows
    // the height, so 26 points give 10. Cairo joins each arc to the previous point with a straight
    // line, which forms the top and right edges.
    void backArrowPath(cairo_t* cairo, const kit::Rect& rect, double radius)
    {
        double point = rect.height() / 2.6;
        cairo_new_sub_path(cairo);
        cairo_move_to(cairo, rect.minX(), rect.midY());
        cairo_line_to(cairo, rect.minX() + point, rect.minY());
        cairo_arc(cairo, rect.maxX() - radius, rect.minY() + radius, radius, -M_PI / 2, 0);
        cairo_arc(cairo, rect.maxX() - radius, rect.maxY() - radius, radius, 0, M_PI / 2);
        cairo_line_to(cairo, rect.minX() + point, rect.maxY());
        cairo_close_path(cairo);
    }

    void itemBody(cairo_t* cairo, const kit::View& item, bool arrow, const kit::Color& shade)
    {
        if (item.isHidden())
            return;
        kit::Rect frame = item.frame();
        Drawing::setColor(cairo, shade);
        if (arrow)
            backArrowPath(cairo, frame, 5);
        else
            Drawing::roundedRectPath(cairo, frame, 5);
        // Keeps the path so the outline below can use it again.
        cairo_fill_preserve(cairo);
        Drawing::setColor(cairo, kit::Color::white(0, 0.4));
        cairo_set_line_width(cairo, 1);
        cairo_stroke(cairo);
    }

} // namespace

void NavigationBarPainter::paintContent(const kit::View& view, PaintContext& context) const
{
    const auto& bar = static_cast<const kit::NavigationBar&>(view);
    cairo_t* cairo = context.cairo;
    kit::Rect bounds { 0, 0, view.bounds().width(), view.bounds().height() };
    if (!bar.backgroundImage().isEmpty()) {
        Drawing::drawImage(context, bar.backgroundImage(), bounds, kit::ContentMode::ScaleToFill);
        return;
    }
    // The default style gets no fill here; the black style is opaque and the remaining ones let a
    // quarter of what lies behind show through.
    if (bar.barStyle() != kit::BarStyle::Default)
        Drawing::fillRect(cairo, bounds, kit::Color::white(0.05, bar.barStyle() == kit::BarStyle::Black ? 1 : 0.75));
    // Gloss: light at the top fading out at the middle, then a slight darkening to the bottom line.
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, 0, 0, bounds.height());
    cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(gloss, 0.5, 1, 1, 1, 0.08);
    // A second stop at the same offset makes a hard edge: white ends at the middle and black
    // starts from nothing, instead of the two blending across the lower half.
    cairo_pattern_add_color_stop_rgba(gloss, 0.5, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(gloss, 1, 0, 0, 0, 0.12);
    cairo_set_source(cairo, gloss);
    cairo_rectangle(cairo, 0, 0, bounds.width(), bounds.height());
    cairo_fill(cairo);
    cairo_pattern_destroy(gloss);
    Drawing::fillRect(cairo, { 0, bounds.height() - 1, bounds.width(), 1 }, kit::Color::white(0, 0.35));

    kit::Color shade = kit::Color::white(0, 0.18);
    auto back = bar.backButton();
    auto left = bar.leftView();
    // An item's frame fits these coordinates only while the bar is its direct parent. The arrow is
    // also left out when another view holds the left place.
    if (back && back->superview() == &view && (!left || left == back))
        itemBody(cairo, *back, true, shade);
    for (const auto& item : { left, bar.rightView() })
        if (item && item != back && item->superview() == &view && item->layer().borderWidth > 0)
            itemBody(cairo, *item, false, shade);
}

} // namespace veltrane::render
