/*
 * Draws shapes and text on one cairo context, which all the methods share. roundedRect and circle
 * only add to the current path; fill, stroke and fillVertical paint that path and clear it, so one
 * of these has to follow. The other shape methods do both steps in one call. Text is laid out by
 * one helper, so measuring and drawing agree. Methods that change line caps or joins set them back
 * to butt and mitre, while colour and line width stay as last used and are set again by each
 * painting call.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <pango/pangocairo.h>

namespace artwork {

namespace {

    constexpr const char* fontFamily = "WenQuanYi Micro Hei";

    void setSource(cairo_t* cr, Colour colour)
    {
        cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
    }

    // Hinting changes glyph advances; with it off, layout is the same at every scale and on every host.
    PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const TextStyle& style)
    {
        // The caller owns the returned layout and must release it with g_object_unref, as text and
        // textWidth do.
        PangoLayout* layout = pango_cairo_create_layout(cr);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
        cairo_font_options_destroy(options);
        // The layout was created before the font options changed, so it has to be told to drop
        // anything computed from the old ones.
        pango_layout_context_changed(layout);

        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, fontFamily);
        // An absolute size is not scaled by the font resolution, so a style's size is in the same
        // units as the boxes. Pango counts in 1/PANGO_SCALE of a unit.
        pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
        pango_font_description_set_weight(font, style.weight == Weight::Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        // No layout width is set, so lines break only at newlines in the text and are never
        // wrapped to fit.
        pango_layout_set_text(layout, text.c_str(), -1);
        // Lines of a several-line text line up with each other the way the whole text is aligned.
        PangoAlignment alignment = style.align == Align::Centre ? PANGO_ALIGN_CENTER
            : style.align == Align::Right                       ? PANGO_ALIGN_RIGHT
                                                                : PANGO_ALIGN_LEFT;
        pango_layout_set_alignment(layout, alignment);
        return layout;
    }

} // namespace

// Adds a closed outline without painting it. Each arc is joined to the previous one by a straight
// line, which forms the sides.
void Painter::roundedRect(Box box, double radius)
{
    // Limits the radius to half the shorter side, so corners cannot overlap. A box 63.5 by 31.5
    // asked for radius 17 gets 15.75 and becomes a capsule.
    radius = std::min(radius, std::min(box.width, box.height) / 2);
    // Without this, cairo would draw a line from the last point of an earlier path to the first
    // arc.
    cairo_new_sub_path(_cr);
    cairo_arc(_cr, box.right() - radius, box.y + radius, radius, -M_PI / 2, 0);
    cairo_arc(_cr, box.right() - radius, box.bottom() - radius, radius, 0, M_PI / 2);
    cairo_arc(_cr, box.x + radius, box.bottom() - radius, radius, M_PI / 2, M_PI);
    cairo_arc(_cr, box.x + radius, box.y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(_cr);
}

void Painter::fill(Colour colour)
{
    setSource(_cr, colour);
    cairo_fill(_cr);
}

void Painter::stroke(Colour colour, double lineWidth)
{
    setSource(_cr, colour);
    cairo_set_line_width(_cr, lineWidth);
    cairo_stroke(_cr);
}

void Painter::fillRect(Box box, Colour colour)
{
    cairo_rectangle(_cr, box.x, box.y, box.width, box.height);
    fill(colour);
}

void Painter::fillRounded(Box box, double radius, Colour colour)
{
    roundedRect(box, radius);
    fill(colour);
}

// A stroke lies half on each side of its path, so the path moves in by half the line width and the
// outer edge meets the box. A 2.5 line is drawn 1.25 inside.
void Painter::strokeRounded(Box box, double radius, Colour colour, double lineWidth)
{
    roundedRect(box.inset(lineWidth / 2), radius);
    stroke(colour, lineWidth);
}

// Fills the current path, not the box: the box only sets where the top and bottom colours lie.
// Callers must lay down a path first.
void Painter::fillVertical(Box box, Colour top, Colour bottom)
{
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, box.y, 0, box.bottom());
    cairo_pattern_add_color_stop_rgba(gradient, 0, top.red, top.green, top.blue, top.alpha);
    cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.red, bottom.green, bottom.blue, bottom.alpha);
    cairo_set_source(_cr, gradient);
    cairo_fill(_cr);
    // Drops only this method's reference; the context keeps its own while the gradient is its
    // source.
    cairo_pattern_destroy(gradient);
}

void Painter::fillRoundedVertical(Box box, double radius, Colour top, Colour bottom)
{
    roundedRect(box, radius);
    fillVertical(box, top, bottom);
}

void Painter::line(double x1, double y1, double x2, double y2, Colour colour, double lineWidth)
{
    cairo_move_to(_cr, x1, y1);
    cairo_line_to(_cr, x2, y2);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
    stroke(colour, lineWidth);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_BUTT);
}

void Painter::circle(double cx, double cy, double radius)
{
    cairo_new_sub_path(_cr);
    cairo_arc(_cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_close_path(_cr);
}

void Painter::fillCircle(double cx, double cy, double radius, Colour colour)
{
    circle(cx, cy, radius);
    fill(colour);
}

// Stacks four translucent shapes to imitate a blur, so the box itself should be drawn afterwards.
// Each rim grows by half its spread left and right and by the full spread downwards.
void Painter::shadow(Box box, double radius, double depth, double opacity)
{
    constexpr int rims = 4;
    for (int rim = rims; rim >= 1; --rim) {
        double spread = depth * rim / rims;
        Box rimBox { box.x - spread / 2, box.y + spread / 2, box.width + spread, box.height + spread / 2 };
        // For depth 4 and opacity 0.3 the spreads are 4, 3, 2 and 1 at alpha 0.075 each. Where all
        // four overlap they add up to about 0.27, fading to 0.075 at the outer edge.
        fillRounded(rimBox, radius + spread / 2, Colour::rgb(10, 16, 34, opacity / rims));
    }
}

// Centres the text vertically in the box and aligns it across, but neither clips nor shrinks it,
// so long text runs past the box. Returns the width drawn.
double Painter::text(const std::string& text, Box box, const TextStyle& style)
{
    PangoLayout* layout = makeLayout(_cr, text, style);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    double textWidth = static_cast<double>(width) / PANGO_SCALE;
    double textHeight = static_cast<double>(height) / PANGO_SCALE;
    double x = box.x;
    if (style.align == Align::Centre)
        x = box.midX() - textWidth / 2;
    else if (style.align == Align::Right)
        x = box.right() - textWidth;
    cairo_move_to(_cr, x, box.midY() - textHeight / 2);
    setSource(_cr, style.colour);
    pango_cairo_show_layout(_cr, layout);
    g_object_unref(layout);
    // Clears the current point left by the move above, so that a later path does not start from
    // it.
    cairo_new_path(_cr);
    return textWidth;
}

// Uses the same layout settings as text, so it gives the width that text would return, without
// drawing.
double Painter::textWidth(const std::string& text, const TextStyle& style)
{
    PangoLayout* layout = makeLayout(_cr, text, style);
    int width = 0;
    pango_layout_get_size(layout, &width, nullptr);
    g_object_unref(layout);
    return static_cast<double>(width) / PANGO_SCALE;
}

// The size is the height; the width is half of it. For size 12 pointing left, the tip lies 3
// points left of the centre and the ends 3 right of it, 6 above and below.
void Painter::chevron(double cx, double cy, double size, bool pointsLeft, Colour colour, double lineWidth)
{
    double half = size / 2;
    double direction = pointsLeft ? 1 : -1;
    cairo_move_to(_cr, cx + direction * half / 2, cy - half);
    cairo_line_to(_cr, cx - direction * half / 2, cy);
    cairo_line_to(_cr, cx + direction * half / 2, cy + half);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
    stroke(colour, lineWidth);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(_cr, CAIRO_LINE_JOIN_MITER);
}

// The length covers shaft and tip, centred on cy. For length 20 pointing up at cy 50, the shaft
// runs from 60 to 40 and the barbs end at 47.6, 7.6 to either side.
void Painter::arrow(double cx, double cy, double length, bool pointsUp, Colour colour, double lineWidth)
{
    double direction = pointsUp ? -1 : 1;
    double tip = cy + direction * length / 2;
    double head = length * 0.38;
    line(cx, cy - direction * length / 2, cx, tip, colour, lineWidth);
    cairo_move_to(_cr, cx - head, tip - direction * head);
    cairo_line_to(_cr, cx, tip);
    cairo_line_to(_cr, cx + head, tip - direction * head);
    // Set again here because line has just put the cap back to butt.
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
    stroke(colour, lineWidth);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(_cr, CAIRO_LINE_JOIN_MITER);
}

// The arms are two separate strokes, so a translucent colour comes out denser where they cross.
void Painter::plusSign(double cx, double cy, double size, Colour colour, double lineWidth)
{
    line(cx - size / 2, cy, cx + size / 2, cy, colour, lineWidth);
    line(cx, cy - size / 2, cx, cy + size / 2, colour, lineWidth);
}

} // namespace artwork
