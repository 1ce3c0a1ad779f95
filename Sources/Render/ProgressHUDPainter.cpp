/*
 * Paints the progress overlay from back to front: the optional dimming, the rounded box, then the
 * pie in determinate mode. Opacity and progress are clamped to 0 to 1 before use.
 */
#include "Render/ProgressHUDPainter.h"

#include "Kit/ProgressHUD.h"
#include "Render/Drawing.h"

#include <algorithm>
#include <cmath>

namespace veltrane::render {

namespace {

    constexpr double boxCornerRadius = 10;

    void paintDimmedScreen(cairo_t* cairo, const kit::Rect& bounds)
    {
        // Darker towards the edges, as the platform's overlay dims what is behind it.
        double radius = std::hypot(bounds.width(), bounds.height()) / 2;
        cairo_pattern_t* gradient
            = cairo_pattern_create_radial(bounds.midX(), bounds.midY(), 0, bounds.midX(), bounds.midY(), radius);
        cairo_pattern_add_color_stop_rgba(gradient, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(gradient, 1, 0, 0, 0, 0.75);
        cairo_set_source(cairo, gradient);
        cairo_rectangle(cairo, bounds.x(), bounds.y(), bounds.width(), bounds.height());
        cairo_fill(cairo);
        cairo_pattern_destroy(gradient);
    }

    void paintProgressPie(cairo_t* cairo, const kit::Rect& frame, double progress)
    {
        // The outline is 2 wide and spreads 1 to each side of the circle, so this inset keeps it
        // inside the frame.
        double radius = std::min(frame.width(), frame.height()) / 2 - 1;
        double x = frame.midX(), y = frame.midY();
        Drawing::setColor(cairo, kit::Color::white(1, 0.1));
        cairo_arc(cairo, x, y, radius, 0, 2 * M_PI);
        cairo_fill_preserve(cairo);
        Drawing::setColor(cairo, kit::Color::whiteColor());
        cairo_set_line_width(cairo, 2);
        cairo_stroke(cairo);
        // Starts at twelve o'clock and runs clockwise, as y grows downwards: a progress of 0.25
        // ends at angle 0, three o'clock.
        double end = -M_PI / 2 + 2 * M_PI * std::clamp(progress, 0.0, 1.0);
        cairo_move_to(cairo, x, y);
        // The ring's inner edge is at radius - 1, which leaves a gap of 2 around the pie.
        cairo_arc(cairo, x, y, radius - 3, -M_PI / 2, end);
        cairo_close_path(cairo);
        cairo_fill(cairo);
    }

} // namespace

void ProgressHUDPainter::paintContent(const kit::View& view, PaintContext& context) const
{
    const auto& hud = static_cast<const kit::ProgressHUD&>(view);
    cairo_t* cairo = context.cairo;
    if (hud.dimBackground())
        paintDimmedScreen(cairo, { 0, 0, view.bounds().width(), view.bounds().height() });
    Drawing::fillRect(
        cairo, hud.boxFrame(), kit::Color::white(0, std::clamp(hud.opacity(), 0.0, 1.0)), boxCornerRadius);
    if (hud.mode() == kit::ProgressHUDMode::Determinate)
        paintProgressPie(cairo, hud.indicator()->frame(), hud.progress());
}

} // namespace veltrane::render
