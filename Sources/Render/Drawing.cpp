/*
 * Draws rectangles, lines, pictures, texts and shadows on a Cairo context in its user space.
 * Filled and stroked rectangles share one rounded path, and the shadow is a stack of such fills. A
 * picture enters through drawImage, which takes its surface from the context's cache and goes one
 * of three ways: nine stretched pieces, a copy kept at the target's size, or the full bitmap
 * filtered into the target. The shape helpers leave the source colour and line width they set on
 * the context, while pictures and texts work between a save and a restore.
 */
#include "Render/Drawing.h"

#include <algorithm>
#include <cmath>

namespace veltrane::render {

// Replaces whatever source the context had, a pattern included, so callers set the colour just
// before they fill, stroke or mask.
void Drawing::setColor(cairo_t* cairo, const kit::Color& color)
{
    auto channel = [](double value) { return std::clamp(value, 0.0, 1.0); };
    cairo_set_source_rgba(cairo, channel(color.red), channel(color.green), channel(color.blue), color.clampedAlpha());
}

// Appends the outline to the current path and leaves filling or stroking to the caller. The angles
// run clockwise because y grows downwards: -90 degrees is the top of a corner's circle and 0 its
// right side.
void Drawing::roundedRectPath(cairo_t* cairo, const kit::Rect& rect, double radius)
{
    // The radius is held to half the shorter side so that opposite corners cannot cross: 100 by 20
    // with radius 50 gets 10, a pill.
    double r = std::min({ radius, rect.width() / 2, rect.height() / 2 });
    if (r <= 0) {
        cairo_rectangle(cairo, rect.x(), rect.y(), rect.width(), rect.height());
        return;
    }
    double degrees = M_PI / 180;
    // Without a new sub-path the first arc would be joined by a line to a current point left from
    // earlier drawing. Between the arcs that same joining is wanted: it draws the straight sides.
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, rect.maxX() - r, rect.minY() + r, r, -90 * degrees, 0);
    cairo_arc(cairo, rect.maxX() - r, rect.maxY() - r, r, 0, 90 * degrees);
    cairo_arc(cairo, rect.minX() + r, rect.maxY() - r, r, 90 * degrees, 180 * degrees);
    cairo_arc(cairo, rect.minX() + r, rect.minY() + r, r, 180 * degrees, 270 * degrees);
    cairo_close_path(cairo);
}

void Drawing::fillRect(cairo_t* cairo, const kit::Rect& rect, const kit::Color& color, double radius)
{
    // An early return here leaves the context's source as it was.
    if (color.isClear() || rect.isEmpty())
        return;
    setColor(cairo, color);
    roundedRectPath(cairo, rect, radius);
    cairo_fill(cairo);
}

void Drawing::strokeRect(
    cairo_t* cairo, const kit::Rect& rect, const kit::Color& color, double lineWidth, double radius)
{
    if (color.isClear() || lineWidth <= 0)
        return;
    // Inside the rectangle, as a layer border is.
    kit::Rect inner = rect.insetBy(lineWidth / 2, lineWidth / 2);
    setColor(cairo, color);
    cairo_set_line_width(cairo, lineWidth);
    // The path runs along the middle of the line, so its radius is half a line smaller and the
    // outer edge keeps the asked one: radius 8 with width 2 gives a path of radius 7 and an outer
    // corner of 8.
    roundedRectPath(cairo, inner, std::max(0.0, radius - lineWidth / 2));
    cairo_stroke(cairo);
}

// Sets colour and width but not the caps or dashes, which stay as the context has them.
void Drawing::line(cairo_t* cairo, kit::Point from, kit::Point to, const kit::Color& color, double width)
{
    setColor(cairo, color);
    cairo_set_line_width(cairo, width);
    cairo_move_to(cairo, from.x, from.y);
    cairo_line_to(cairo, to.x, to.y);
    cairo_stroke(cairo);
}

// Works in two stages: the scaling modes return from the first switch, and the others keep the
// image's own size and are placed one axis at a time. The result may reach outside the bounds when
// the image is larger or the mode is aspect fill.
kit::Rect Drawing::imageRect(kit::Size size, const kit::Rect& bounds, kit::ContentMode mode)
{
    using kit::ContentMode;
    if (size.isEmpty())
        return {};
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        double sx = bounds.width() / size.width, sy = bounds.height() / size.height;
        // The smaller factor shows the whole image, the larger one leaves no gap. For 200 by 100
        // in a square of 100 the factors are 0.5 and 1: fit gives 100 by 50 starting at y 25, fill
        // gives 200 by 100 starting at x -50.
        double factor = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        kit::Size scaled { size.width * factor, size.height * factor };
        return { bounds.midX() - scaled.width / 2, bounds.midY() - scaled.height / 2, scaled.width, scaled.height };
    }
    default:
        break;
    }
    // Both axes start centred, and the two switches below move just the axis their mode names, so
    // Top keeps x centred and Center changes neither.
    double x = bounds.midX() - size.width / 2;
    double y = bounds.midY() - size.height / 2;
    switch (mode) {
    case ContentMode::Left:
    case ContentMode::TopLeft:
    case ContentMode::BottomLeft:
        x = bounds.minX();
        break;
    case ContentMode::Right:
    case ContentMode::TopRight:
    case ContentMode::BottomRight:
        x = bounds.maxX() - size.width;
        break;
    default:
        break;
    }
    switch (mode) {
    case ContentMode::Top:
    case ContentMode::TopLeft:
    case ContentMode::TopRight:
        y = bounds.minY();
        break;
    case ContentMode::Bottom:
    case ContentMode::BottomLeft:
    case ContentMode::BottomRight:
        y = bounds.maxY() - size.height;
        break;
    default:
        break;
    }
    return { x, y, size.width, size.height };
}

void Drawing::drawImage(
    PaintContext& context, const kit::Image& image, const kit::Rect& bounds, kit::ContentMode mode, double alpha)
{
    // With no cache or no surface for the image nothing is drawn. The surface is borrowed from the
    // cache and must not be destroyed here.
    cairo_surface_t* surface = context.images ? context.images->surfaceFor(image) : nullptr;
    if (!surface || bounds.isEmpty())
        return;
    if (image.isStretchable()) {
        drawStretchable(context, surface, image, bounds, alpha);
        return;
    }
    kit::Rect target = imageRect(image.size(), bounds, mode);
    if (target.isEmpty())
        return;
    cairo_t* cairo = context.cairo;
    cairo_save(cairo);
    // The clip is the target and not the bounds, so an aspect-filled picture can draw past the
    // bounds unless the caller has clipped already.
    cairo_rectangle(cairo, target.x(), target.y(), target.width(), target.height());
    cairo_clip(cairo);
    // Tried inside the save, so the clip holds for the copy too and its source is dropped by the
    // restore. On false nothing has been painted yet and the full bitmap is drawn below.
    if (drawScaledCopy(context, image, target, alpha)) {
        cairo_restore(cairo);
        return;
    }
    cairo_translate(cairo, target.x(), target.y());
    // Maps bitmap pixels to user units: a bitmap 200 pixels wide in a target 100 wide is scaled by
    // 0.5. The surface is then placed at 0, 0 because the translation has already moved the
    // origin.
    cairo_scale(cairo, target.width() / image.bitmap()->width, target.height() / image.bitmap()->height);
    cairo_set_source_surface(cairo, surface, 0, 0);
    // Padding repeats the border pixels, so filtering at the rim does not mix in transparency and
    // leave a faint edge.
    cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cairo, std::clamp(alpha, 0.0, 1.0));
    cairo_restore(cairo);
}

// Expects drawImage to have checked context.images and clipped to the target. The cached copy is
// chosen by its size in pixels and by the fraction of a pixel at which the target starts.
bool Drawing::drawScaledCopy(PaintContext& context, const kit::Image& image, const kit::Rect& target, double alpha)
{
    // Only where user space is the window's, moved: under a transform the full picture is filtered.
    cairo_t* cairo = context.cairo;
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    if (matrix.xx != 1 || matrix.yy != 1 || matrix.xy != 0 || matrix.yx != 0)
        return false;
    double x = target.x(), y = target.y();
    cairo_user_to_device(cairo, &x, &y);
    // The matrix gives a position without the surface's device scale, so it is multiplied in here
    // to reach real pixels.
    double pixelX = x * context.scale, pixelY = y * context.scale;
    // The phase in 1/64 of a pixel: a picture scrolled by a fraction of a pixel is filtered again,
    // one moved by whole pixels is copied.
    auto phaseOf = [](double pixels) { return std::round((pixels - std::floor(pixels)) * 64) / 64; };
    ImageSurfaceCache::Placement placement { target.width() * context.scale, target.height() * context.scale,
        phaseOf(pixelX), phaseOf(pixelY) };
    // A fraction of 0.995 rounds to 64/64, a full pixel and no longer a phase, so such a position
    // takes the filtered way.
    if (placement.phaseX >= 1 || placement.phaseY >= 1)
        return false;
    cairo_surface_t* scaled = context.images->scaledSurfaceFor(image, placement, context.scale);
    if (!scaled)
        return false;
    // Steps back by the phase so that the copy starts on a whole pixel: at scale 2 a target at
    // 10.25 is pixel 20.5 with phase 0.5, and the origin becomes 10.0. On that grid the nearest
    // filter copies pixels without blending.
    double originX = target.x() - placement.phaseX / context.scale;
    double originY = target.y() - placement.phaseY / context.scale;
    cairo_set_source_surface(cairo, scaled, originX, originY);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cairo, std::clamp(alpha, 0.0, 1.0));
    return true;
}

// Cuts the source in bitmap pixels and lays it out in user units, using four edges per axis for
// three pieces. Neighbours share an edge in both tables, so they meet without a gap.
void Drawing::drawStretchable(
    PaintContext& context, cairo_surface_t* surface, const kit::Image& image, const kit::Rect& bounds, double alpha)
{
    // Nine pieces: corners keep their size, edges stretch along one axis, the middle along both.
    const kit::Bitmap& bitmap = *image.bitmap();
    double scale = image.scale();
    kit::EdgeInsets caps = image.capInsets();
    kit::Size size = image.size();
    // Caps larger than the target shrink evenly so that the pieces never overlap.
    double fitX = std::min(1.0, bounds.width() / std::max(1e-9, caps.left + caps.right));
    // Caps of 30 and 30 in a height of 40 shrink by 2/3 to 20 each and leave no middle. The tiny
    // divisor covers an image without caps, where the factor simply becomes 1.
    double fitY = std::min(1.0, bounds.height() / std::max(1e-9, caps.top + caps.bottom));
    double sourceX[4] = { 0, caps.left, size.width - caps.right, size.width };
    double sourceY[4] = { 0, caps.top, size.height - caps.bottom, size.height };
    double targetX[4]
        = { bounds.minX(), bounds.minX() + caps.left * fitX, bounds.maxX() - caps.right * fitX, bounds.maxX() };
    double targetY[4]
        = { bounds.minY(), bounds.minY() + caps.top * fitY, bounds.maxY() - caps.bottom * fitY, bounds.maxY() };
    cairo_t* cairo = context.cairo;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            int px = static_cast<int>(std::lround(sourceX[column] * scale));
            int py = static_cast<int>(std::lround(sourceY[row] * scale));
            // The width is the difference of two rounded edges, not a rounded width, so no pixel
            // column is lost or used twice. A size of 21 with caps of 10 at scale 2 gives pieces
            // of 20, 2 and 20 pixels. The bitmap's width bounds the last edge.
            int pw = std::min(bitmap.width, static_cast<int>(std::lround(sourceX[column + 1] * scale))) - px;
            int ph = std::min(bitmap.height, static_cast<int>(std::lround(sourceY[row + 1] * scale))) - py;
            double tw = targetX[column + 1] - targetX[column];
            double th = targetY[row + 1] - targetY[row];
            // A missing cap or a squeezed-out middle gives an empty piece, and scaling by zero
            // would put the Cairo context into an error state that stops later drawing.
            if (pw <= 0 || ph <= 0 || tw <= 0 || th <= 0)
                continue;
            // Each piece is a surface of its own, so padding repeats the piece's own edge and a
            // stretched middle does not pick up colour from the caps.
            cairo_surface_t* piece = cairo_surface_create_for_rectangle(surface, px, py, pw, ph);
            cairo_save(cairo);
            cairo_rectangle(cairo, targetX[column], targetY[row], tw, th);
            cairo_clip(cairo);
            cairo_translate(cairo, targetX[column], targetY[row]);
            cairo_scale(cairo, tw / pw, th / ph);
            cairo_set_source_surface(cairo, piece, 0, 0);
            cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
            cairo_paint_with_alpha(cairo, std::clamp(alpha, 0.0, 1.0));
            cairo_restore(cairo);
            // Drops our reference; the one the context's source held went with the restore.
            cairo_surface_destroy(piece);
        }
    }
}

// The image's alpha decides where the colour goes and its own colours are ignored. It is stretched
// to the whole rectangle with no regard to aspect.
void Drawing::drawImageMask(
    PaintContext& context, const kit::Image& image, const kit::Rect& rect, const kit::Color& color)
{
    cairo_surface_t* surface = context.images ? context.images->surfaceFor(image) : nullptr;
    if (!surface || rect.isEmpty())
        return;
    cairo_t* cairo = context.cairo;
    cairo_save(cairo);
    setColor(cairo, color);
    cairo_translate(cairo, rect.x(), rect.y());
    cairo_scale(cairo, rect.width() / image.bitmap()->width, rect.height() / image.bitmap()->height);
    cairo_mask_surface(cairo, surface, 0, 0);
    cairo_restore(cairo);
}

void Drawing::drawText(
    cairo_t* cairo, const TextStyle& style, const kit::Rect& rect, const kit::Color& color, bool centreVertically)
{
    if (style.text.empty() || color.isClear())
        return;
    // A copy, because a style without a width takes the rectangle's as its wrapping width.
    TextStyle laid = style;
    if (laid.width <= 0)
        laid.width = rect.width();
    auto layout = TextEngine::shared().makeLayout(laid);
    double height = TextEngine::heightOfLines(layout.get(), laid.numberOfLines);
    double y = rect.y();
    // A text of height 20 in a rectangle of 44 moves down by 12. A taller one starts at the top
    // and runs out below instead of losing its first line.
    if (centreVertically && height < rect.height())
        y += (rect.height() - height) / 2;
    cairo_save(cairo);
    if (laid.numberOfLines > 0) {
        // Lines past the limit are not shown (wrapping modes do not ellipsize).
        cairo_rectangle(cairo, rect.x() - 2, y, rect.width() + 4, height);
        cairo_clip(cairo);
    }
    setColor(cairo, color);
    double x = rect.x();
    if (pango_layout_get_width(layout.get()) < 0 && laid.alignment != TextAlign::Left) {
        // An unwrapped line has no width for Pango to align in: place it ourselves.
        double slack = rect.width() - TextEngine::widthOfLines(layout.get(), 1);
        // A line of 60 in a rectangle of 100 leaves 40: centred it moves by 20, otherwise by the
        // full 40. A line wider than the rectangle has negative slack and moves left.
        x += laid.alignment == TextAlign::Center ? slack / 2 : slack;
    }
    cairo_move_to(cairo, x, y);
    TextEngine::show(cairo, layout.get());
    cairo_restore(cairo);
}

void Drawing::softShadow(
    cairo_t* cairo, const kit::Rect& rect, double cornerRadius, const kit::Color& color, double blurRadius)
{
    if (color.isClear())
        return;
    // Without a blur one fill of the plain rectangle is enough.
    int steps = blurRadius > 0 ? 4 : 1;
    double alphaPerStep = color.clampedAlpha() / steps;
    for (int i = 0; i < steps; ++i) {
        // From the widest, faintest ring to the shape itself.
        double spread = blurRadius * (steps - 1 - i) / std::max(1, steps - 1) - blurRadius / 2;
        if (steps == 1)
            spread = 0;
        kit::Rect ring = rect.insetBy(-spread, -spread);
        // With blur 6 the spreads are 3, 1, -1 and -3, so the rings straddle the rectangle's edge.
        // An alpha of 0.5 gives 0.2 per ring, and where all four overlap they add up to about
        // 0.59. The corner radius grows with the outer rings and is not reduced for the inner
        // ones.
        fillRect(cairo, ring, color.withAlpha(alphaPerStep * 1.6), cornerRadius + std::max(0.0, spread));
    }
}

} // namespace veltrane::render
