#pragma once

#include "Kit/Color.h"
#include "Kit/Geometry.h"
#include "Kit/Image.h"
#include "Kit/View.h"
#include "Render/PaintContext.h"
#include "Render/TextEngine.h"

#include <cairo.h>

#include <string>

namespace veltrane::render {

// Small drawing steps shared by the painters.
class Drawing {
public:
    static void setColor(cairo_t* cairo, const kit::Color& color);
    static void roundedRectPath(cairo_t* cairo, const kit::Rect& rect, double radius);
    static void fillRect(cairo_t* cairo, const kit::Rect& rect, const kit::Color& color, double radius = 0);
    static void strokeRect(
        cairo_t* cairo, const kit::Rect& rect, const kit::Color& color, double lineWidth, double radius = 0);
    static void line(cairo_t* cairo, kit::Point from, kit::Point to, const kit::Color& color, double width);

    // Where an image of `imageSize` goes in `bounds` for a content mode.
    static kit::Rect imageRect(kit::Size imageSize, const kit::Rect& bounds, kit::ContentMode mode);
    // Draws the image into `bounds` by the content mode; a stretchable image keeps its caps and stretches
    // its middle to fill `bounds` whatever the mode.
    static void drawImage(PaintContext& context, const kit::Image& image, const kit::Rect& bounds,
        kit::ContentMode mode = kit::ContentMode::ScaleToFill, double alpha = 1);
    // The image's shape filled with one colour (template images, tinted glyphs).
    static void drawImageMask(
        PaintContext& context, const kit::Image& image, const kit::Rect& rect, const kit::Color& color);

    // A text laid out in a rectangle: vertically centred when it is shorter, as labels draw.
    static void drawText(cairo_t* cairo, const TextStyle& style, const kit::Rect& rect, const kit::Color& color,
        bool centreVertically = true);
    // A soft shadow approximated by a few widening translucent rounded rectangles (Cairo has no blur).
    static void softShadow(
        cairo_t* cairo, const kit::Rect& rect, double cornerRadius, const kit::Color& color, double blurRadius);

private:
    // Paints the picture from a copy kept at the target's size, pixel for pixel; false when user
    // space is transformed and the full picture must be filtered into the frame.
    static bool drawScaledCopy(PaintContext& context, const kit::Image& image, const kit::Rect& target, double alpha);
    static void drawStretchable(PaintContext& context, cairo_surface_t* surface, const kit::Image& image,
        const kit::Rect& bounds, double alpha);
};

} // namespace veltrane::render
