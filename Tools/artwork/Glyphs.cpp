/*
 * Draws the small symbols used in the pictures as vector shapes, so they can be rendered at
 * different sizes. Except for handset, the functions first put a 24-unit grid on the given box and
 * then work in grid units. The grid object saves the cairo state and restores it at the end of the
 * function, which also undoes line caps, joins and fill rules set on the way. Shapes are painted
 * in call order, so later ones cover earlier ones.
 */
#include "Glyphs.h"

#include <cmath>

namespace artwork::glyphs {

namespace {

    // Puts the 24-unit design grid onto `box` for the lifetime of the object.
    class Grid {
    public:
        Grid(Painter& painter, Box box)
            : _cr(painter.context())
        {
            // Translation comes before scaling so that the box's corner is not scaled itself. In a
            // 48-point box at x 10, unit 12 lands at 10 + 12 * 2 = 34. Line widths scale as well:
            // 1.8 units become 3.6 points. A box that is not square stretches the symbol.
            cairo_save(_cr);
            cairo_translate(_cr, box.x, box.y);
            cairo_scale(_cr, box.width / 24, box.height / 24);
        }
        // The path is not part of the saved state, so a path must be painted before the function
        // ends or it would leak into the next drawing.
        ~Grid() { cairo_restore(_cr); }
        Grid(const Grid&) = delete;
        Grid& operator=(const Grid&) = delete;

    private:
        cairo_t* _cr;
    };

    // Sets state for later strokes, so it has to be called before the stroke but may follow the
    // path.
    void roundJoins(cairo_t* cr)
    {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    }

} // namespace

void gear(Painter& painter, Box box, Colour colour)
{
    Grid grid(painter, box);
    cairo_t* cr = painter.context();
    constexpr int teeth = 8;
    constexpr double outer = 11;
    constexpr double inner = 8.2;
    // There are 32 points, 11.25 degrees apart and four to a tooth: two on the outer radius, then
    // two on the inner. Steps 0 and 1 form a tooth's top, and steps 2 and 3 the gap after it. Step
    // 0 lies at (23, 12).
    for (int step = 0; step < teeth * 4; ++step) {
        double angle = 2 * M_PI * step / (teeth * 4);
        double radius = (step % 4 == 0 || step % 4 == 1) ? outer : inner;
        double x = 12 + radius * std::cos(angle);
        double y = 12 + radius * std::sin(angle);
        if (step == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    painter.circle(12, 12, 3.6);
    // Under the even-odd rule the inner circle becomes a hole, whichever way the two outlines run.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    painter.fill(colour);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void globe(Painter& painter, Box box, Colour colour)
{
    Grid grid(painter, box);
    cairo_t* cr = painter.context();
    painter.circle(12, 12, 9.5);
    painter.stroke(colour, 1.8);
    // The squeezed circle is a meridian with a half-width of 9.5 * 0.45 = 4.275. The scale is
    // undone before the stroke because cairo shapes the pen at stroking time; otherwise the line
    // would be thinner at the sides.
    cairo_save(cr);
    cairo_translate(cr, 12, 12);
    cairo_scale(cr, 0.45, 1);
    painter.circle(0, 0, 9.5);
    cairo_restore(cr);
    painter.stroke(colour, 1.6);
    painter.line(2.5, 12, 21.5, 12, colour, 1.6);
    // Five units from the centre the circle is about 8.1 wide to either side, so lines from 4.2 to
    // 19.8 end just inside the ring.
    painter.line(4.2, 7, 19.8, 7, colour, 1.3);
    painter.line(4.2, 17, 19.8, 17, colour, 1.3);
}

void padlock(Painter& painter, Box box, Colour colour)
{
    Grid grid(painter, box);
    cairo_t* cr = painter.context();
    // With y pointing down, pi to 2 pi is the upper half of the circle, from (7, 9.5) to (17,
    // 9.5). The right leg continues the arc, while the left one is a separate piece that starts
    // where the arc began; round caps hide the joint.
    cairo_arc(cr, 12, 9.5, 5, M_PI, 2 * M_PI);
    cairo_line_to(cr, 17, 11);
    cairo_move_to(cr, 7, 9.5);
    cairo_line_to(cr, 7, 11);
    roundJoins(cr);
    painter.stroke(colour, 2.2);
    painter.roundedRect(Box { 4.5, 11, 15, 11 }, 2);
    painter.circle(12, 15.6, 1.7);
    // The keyhole is cut out by the even-odd rule, so the background shows through it.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    painter.fill(colour);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void person(Painter& painter, Box box, Colour colour)
{
    Grid grid(painter, box);
    cairo_t* cr = painter.context();
    // The head ends at 12.6 and the shoulders begin at 13.6, which leaves a gap of one unit.
    painter.fillCircle(12, 8, 4.6, colour);
    cairo_move_to(cr, 3.5, 22);
    cairo_curve_to(cr, 3.5, 15.5, 7.5, 13.6, 12, 13.6);
    cairo_curve_to(cr, 16.5, 13.6, 20.5, 15.5, 20.5, 22);
    cairo_close_path(cr);
    painter.fill(colour);
}

void people(Painter& painter, Box box, Colour colour)
{
    Grid grid(painter, box);
    cairo_t* cr = painter.context();
    // The figure behind comes first and is fainter, so the front one overlaps it. The factor
    // multiplies the caller's alpha: 0.5 becomes 0.325.
    painter.fillCircle(16.5, 7.5, 3.4, colour.withAlpha(colour.alpha * 0.65));
    cairo_move_to(cr, 11.5, 19);
    cairo_curve_to(cr, 12, 13.8, 14, 12.2, 16.5, 12.2);
    cairo_curve_to(cr, 19.5, 12.2, 22, 14, 22, 19);
    cairo_close_path(cr);
    painter.fill(colour.withAlpha(colour.alpha * 0.65));
    painter.fillCircle(9, 8.5, 4, colour);
    cairo_move_to(cr, 2, 21.5);
    cairo_curve_to(cr, 2, 16, 5, 13.8, 9, 13.8);
    cairo_curve_to(cr, 13, 13.8, 16, 16, 16, 21.5);
    cairo_close_path(cr);
    painter.fill(colour);
}

void bell(Painter& painter, Box box, Colour colour)
{
    Grid grid(painter, box);
    cairo_t* cr = painter.context();
    cairo_move_to(cr, 12, 2.5);
    cairo_curve_to(cr, 16.8, 2.5, 18.2, 6.5, 18.2, 10);
    cairo_line_to(cr, 18.2, 14.5);
    cairo_line_to(cr, 21, 18);
    cairo_line_to(cr, 3, 18);
    cairo_line_to(cr, 5.8, 14.5);
    cairo_line_to(cr, 5.8, 10);
    cairo_curve_to(cr, 5.8, 6.5, 7.2, 2.5, 12, 2.5);
    cairo_close_path(cr);
    painter.fill(colour);
    // The clapper is the lower half of a circle, closed by a flat top at 19.2, which leaves 1.2
    // units below the rim at 18.
    cairo_arc(cr, 12, 19.2, 2.6, 0, M_PI);
    cairo_close_path(cr);
    painter.fill(colour);
}

void envelope(Painter& painter, Box box, Colour colour, bool open)
{
    Grid grid(painter, box);
    cairo_t* cr = painter.context();
    roundJoins(cr);
    // The open form is only outlined, with a V for the fold. The closed form is filled, and its
    // fold is a white line whatever colour is passed.
    if (open) {
        cairo_move_to(cr, 2.5, 10);
        cairo_line_to(cr, 12, 3);
        cairo_line_to(cr, 21.5, 10);
        cairo_line_to(cr, 21.5, 21);
        cairo_line_to(cr, 2.5, 21);
        cairo_close_path(cr);
        painter.stroke(colour, 1.6);
        cairo_move_to(cr, 2.5, 10);
        cairo_line_to(cr, 12, 16);
        cairo_line_to(cr, 21.5, 10);
        painter.stroke(colour, 1.6);
        return;
    }
    painter.roundedRect(Box { 2.5, 5, 19, 14 }, 1.5);
    painter.fill(colour);
    cairo_move_to(cr, 3.5, 6.5);
    cairo_line_to(cr, 12, 13);
    cairo_line_to(cr, 20.5, 6.5);
    painter.stroke(palette::white.withAlpha(0.9), 1.5);
}

void cloud(Painter& painter, Box box, Colour colour, Colour arrowColour, bool arrowUp)
{
    Grid grid(painter, box);
    // Three circles and a slab form one path and are filled together, so a translucent colour
    // shows no darker overlaps. The slab runs from 3.5 to 21.8, exactly the outer edges of the
    // first and last circle, and gives the cloud its flat base.
    painter.circle(8, 13, 4.5);
    painter.circle(13.5, 10, 6);
    painter.circle(18, 14, 3.8);
    painter.roundedRect(Box { 3.5, 13, 18.3, 5.5 }, 2.7);
    painter.fill(colour);
    painter.arrow(12.5, 14.5, 8, arrowUp, arrowColour, 1.7);
}

void wifi(Painter& painter, Box box, Colour colour)
{
    Grid grid(painter, box);
    cairo_t* cr = painter.context();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The arcs cover 225 to 315 degrees, a quarter turn centred on straight up because y points
    // down. Stroking inside the loop keeps cairo from joining one arc to the next.
    for (double radius : { 4.5, 9.0, 13.5 }) {
        cairo_arc(cr, 12, 20, radius, M_PI * 1.25, M_PI * 1.75);
        painter.stroke(colour, 2.1);
    }
    painter.fillCircle(12, 20, 1.8, colour);
}

void newspaper(Painter& painter, Box box, Colour colour)
{
    Grid grid(painter, box);
    painter.strokeRounded(Box { 3, 3.5, 18, 17 }, 2, colour, 1.8);
    painter.fillRect(Box { 6, 7, 5.5, 5 }, colour);
    painter.line(13.5, 7.8, 18, 7.8, colour, 1.4);
    painter.line(13.5, 11.2, 18, 11.2, colour, 1.4);
    painter.line(6, 14.8, 18, 14.8, colour, 1.4);
    painter.line(6, 17.6, 18, 17.6, colour, 1.4);
}

void appGrid(Painter& painter, Box box, Colour colour)
{
    Grid grid(painter, box);
    // Squares of 8 at 3 and 13 leave a gap of 2 and a margin of 3 on all sides.
    for (double x : { 3.0, 13.0 })
        for (double y : { 3.0, 13.0 })
            painter.fillRounded(Box { x, y, 8, 8 }, 2.2, colour);
}

void bars(Painter& painter, Box box, Colour colour)
{
    Grid grid(painter, box);
    // Top and height add up to 21 for all three bars, so they share a foot just above the base
    // line.
    painter.fillRounded(Box { 3.5, 13, 4, 8 }, 1, colour);
    painter.fillRounded(Box { 10, 8, 4, 13 }, 1, colour);
    painter.fillRounded(Box { 16.5, 3.5, 4, 17.5 }, 1, colour);
    painter.line(2.5, 22.3, 21.5, 22.3, colour, 1.2);
}

void moreDots(Painter& painter, Box box, Colour colour)
{
    Grid grid(painter, box);
    // Centres 7 apart with a radius of 2.4 leave 2.2 units between the dots.
    for (double x : { 5.0, 12.0, 19.0 })
        painter.fillCircle(x, 12, 2.4, colour);
}

void info(Painter& painter, Box box, Colour colour)
{
    Grid grid(painter, box);
    painter.circle(12, 12, 9.5);
    painter.stroke(colour, 1.8);
    painter.fillCircle(12, 7.5, 1.5, colour);
    painter.line(12, 11, 12, 17.5, colour, 2.4);
}

void checkMark(Painter& painter, Box box, Colour colour)
{
    Grid grid(painter, box);
    cairo_t* cr = painter.context();
    cairo_move_to(cr, 5, 12.5);
    cairo_line_to(cr, 10, 17.5);
    cairo_line_to(cr, 19, 7);
    roundJoins(cr);
    painter.stroke(colour, 2.6);
}

void cross(Painter& painter, Box box, Colour colour)
{
    Grid grid(painter, box);
    // Both strokes run through the centre (12, 12), so the mark stays symmetrical.
    painter.line(6.5, 6.5, 17.5, 17.5, colour, 2.6);
    painter.line(17.5, 6.5, 6.5, 17.5, colour, 2.6);
}

// Takes no colour because its palette is fixed. The outline goes clockwise from the top point, and
// the gradient box matches its extent, x 3 to 21 and y 2 to 22.5. The small handset is painted
// over it.
void shieldMark(Painter& painter, Box box)
{
    Grid grid(painter, box);
    cairo_t* cr = painter.context();
    cairo_move_to(cr, 12, 2);
    cairo_curve_to(cr, 15, 3.8, 18, 4.6, 21, 4.6);
    cairo_curve_to(cr, 21, 13.5, 18.5, 19, 12, 22.5);
    cairo_curve_to(cr, 5.5, 19, 3, 13.5, 3, 4.6);
    cairo_curve_to(cr, 6, 4.6, 9, 3.8, 12, 2);
    cairo_close_path(cr);
    painter.fillVertical(Box { 3, 2, 18, 20.5 }, palette::white, palette::segmentTitle);
    painter.fillRounded(Box { 8.8, 6.2, 6.4, 11 }, 1.2, palette::barTint);
    painter.fillRect(Box { 9.8, 7.6, 4.4, 7.4 }, palette::activateGreen);
    painter.fillCircle(12, 16.1, 0.55, palette::white);
}

// Works in the caller's units without the grid, and returns the screen area so that the caller can
// draw into it. A 100 by 200 box gives sides of 7 and a top of 26, so the returned area is 86 by
// 148 at (7, 26) from the box's corner.
Box handset(Painter& painter, Box box, Colour body, Colour screen)
{
    double radius = box.width * 0.16;
    painter.fillRounded(box, radius, body);
    double side = box.width * 0.07;
    double top = box.height * 0.13;
    Box display { box.x + side, box.y + top, box.width - 2 * side, box.height - 2 * top };
    painter.fillRect(display, screen);
    painter.circle(box.midX(), box.bottom() - top / 2, top * 0.28);
    // The lower limit of 0.6 takes over when the box is narrower than 50, so the button's ring
    // stays visible on small drawings.
    painter.stroke(screen.mixed(body, 0.4), std::max(0.6, box.width * 0.012));
    painter.fillRounded(
        Box { box.midX() - box.width * 0.1, box.y + top / 2 - 1, box.width * 0.2, 2 }, 1, screen.mixed(body, 0.6));
    return display;
}

} // namespace artwork::glyphs
