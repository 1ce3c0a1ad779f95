#pragma once

#include "Palette.h"

#include <cairo.h>
#include <string>

namespace artwork {

struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double right() const { return x + width; }
    double bottom() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    Box inset(double by) const { return Box { x + by, y + by, width - 2 * by, height - 2 * by }; }
};

enum class Weight { Regular, Bold };
enum class Align { Left, Centre, Right };

// Text as the app sets it: one CJK family, sizes in points, explicit font options so that the same
// sources give the same pixels on every machine.
struct TextStyle {
    double size = 14;
    Colour colour = palette::white;
    Weight weight = Weight::Regular;
    Align align = Align::Centre;
};

// The drawing vocabulary every picture is made of, on one Cairo context in points.
class Painter {
public:
    explicit Painter(cairo_t* context)
        : _cr(context)
    {
    }

    cairo_t* context() const { return _cr; }

    void roundedRect(Box box, double radius);
    void fill(Colour colour);
    void stroke(Colour colour, double lineWidth);
    void fillRect(Box box, Colour colour);
    void fillRounded(Box box, double radius, Colour colour);
    void strokeRounded(Box box, double radius, Colour colour, double lineWidth);
    // Fills the current path with a top-to-bottom blend over `box`.
    void fillVertical(Box box, Colour top, Colour bottom);
    void fillRoundedVertical(Box box, double radius, Colour top, Colour bottom);
    void line(double x1, double y1, double x2, double y2, Colour colour, double lineWidth);
    void circle(double cx, double cy, double radius);
    void fillCircle(double cx, double cy, double radius, Colour colour);
    // A soft drop shadow under a rounded box, drawn as a few widening translucent rims.
    void shadow(Box box, double radius, double depth, double opacity);

    // Draws `text` vertically centred in `box` and aligned as the style says; returns its width.
    double text(const std::string& text, Box box, const TextStyle& style);
    double textWidth(const std::string& text, const TextStyle& style);

    // Small glyphs shared by several pictures.
    void chevron(double cx, double cy, double size, bool pointsLeft, Colour colour, double lineWidth);
    void arrow(double cx, double cy, double length, bool pointsUp, Colour colour, double lineWidth);
    void plusSign(double cx, double cy, double size, Colour colour, double lineWidth);

private:
    cairo_t* _cr;
};

} // namespace artwork
