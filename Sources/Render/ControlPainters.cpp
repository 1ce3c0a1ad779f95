/*
 * Draws four controls straight from their current state, keeping nothing between calls. Each
 * painter casts the view to its control without a check, so it must be paired with the right kind
 * of view, and most work in coordinates starting at the view's corner. Later shapes cover earlier
 * ones, so the order of the calls is part of the look. The activity indicator alone also reports
 * back through the context, asking for further frames while it spins.
 */
#include "Render/ControlPainters.h"

#include "Kit/ActivityIndicatorView.h"
#include "Kit/PageControl.h"
#include "Kit/SegmentedControl.h"
#include "Kit/Switch.h"
#include "Render/Drawing.h"

#include <algorithm>
#include <cmath>

namespace veltrane::render {

namespace {

    const kit::Color defaultTint = kit::Color::rgb(0.0, 0.5, 0.92);

    kit::Rect localBounds(const kit::View& view)
    {
        return { 0, 0, view.bounds().width(), view.bounds().height() };
    }

} // namespace

void SwitchPainter::paintContent(const kit::View& view, PaintContext& context) const
{
    const auto& control = static_cast<const kit::Switch&>(view);
    cairo_t* cairo = context.cairo;
    kit::Rect track = localBounds(view);
    // Half the height makes the ends of the track, and the knob, fully round.
    double radius = track.height() / 2;
    kit::Color fill = control.isOn() ? control.onTintColor().value_or(defaultTint) : kit::Color::white(0.93, 1);
    Drawing::fillRect(cairo, track, fill, radius);
    Drawing::strokeRect(cairo, track, kit::Color::white(0, 0.25), 1, radius);
    // The label takes the part of the track the knob leaves free. On a track of 80 by 30, "ON" is
    // centred in 0 to 50 with the knob at 50, and "OFF" in 30 to 80 with the knob at 0. Tracks of
    // 40 or narrower go without a label.
    if (track.width() > 40)
        Drawing::drawText(cairo,
            { control.isOn() ? "ON" : "OFF", kit::Font::boldSystemFont(track.height() * 0.5),
                track.width() - track.height(), kit::LineBreakMode::Clip, 1, TextAlign::Center },
            control.isOn() ? kit::Rect { 0, 0, track.width() - track.height(), track.height() }
                           : kit::Rect { track.height(), 0, track.width() - track.height(), track.height() },
            control.isOn() ? kit::Color::whiteColor() : kit::Color::grayColor());
    double knobX = control.isOn() ? track.maxX() - track.height() : 0;
    kit::Rect knob { knobX, 0, track.height(), track.height() };
    Drawing::fillRect(cairo, knob.insetBy(0.5, 0.5), kit::Color::white(0.98, 1), radius);
    Drawing::strokeRect(cairo, knob.insetBy(0.5, 0.5), kit::Color::white(0, 0.3), 1, radius);
    // A half-transparent white over the finished switch fades everything at once, so it has to
    // come last.
    if (!control.isEnabled())
        Drawing::fillRect(cairo, track, kit::Color::white(1, 0.5), radius);
}

void SegmentedControlPainter::paintContent(const kit::View& view, PaintContext& context) const
{
    const auto& control = static_cast<const kit::SegmentedControl&>(view);
    cairo_t* cairo = context.cairo;
    kit::Rect bounds = localBounds(view);
    kit::Color tint = control.tintColor().value_or(defaultTint);
    bool bar = control.style() == kit::SegmentedControlStyle::Bar;
    double radius = bar ? 4 : 7;
    // The bar style starts from the tint and darkens the selected segment; the other styles start
    // from white and tint the selected one.
    Drawing::fillRect(cairo, bounds, bar ? tint : kit::Color::whiteColor(), radius);
    // Segment fills are square, so they are clipped to the rounded outline; otherwise the end
    // segments would stick out at the corners.
    cairo_save(cairo);
    Drawing::roundedRectPath(cairo, bounds, radius);
    cairo_clip(cairo);
    for (int i = 0; i < control.numberOfSegments(); ++i) {
        kit::Rect rect = control.rectForSegment(i);
        bool selected = i == control.selectedSegmentIndex();
        if (selected)
            Drawing::fillRect(cairo, rect, bar ? kit::Color::white(0, 0.3) : tint);
        // Divider on the segment's left edge; the first segment has the outer border there
        // instead.
        if (i > 0)
            Drawing::line(cairo, { rect.minX(), 0 }, { rect.minX(), bounds.height() }, kit::Color::white(0, 0.3), 1);
        kit::Color textColour = selected || bar ? kit::Color::whiteColor() : kit::Color::darkGrayColor();
        if (!control.isEnabledForSegment(i))
            textColour = textColour.withAlpha(0.4);
        kit::Image image = control.imageForSegment(i);
        // An image replaces the title rather than joining it, and the faded colour of a disabled
        // segment reaches only titles.
        if (!image.isEmpty()) {
            Drawing::drawImage(context, image, rect, kit::ContentMode::Center);
        } else {
            Drawing::drawText(cairo,
                { control.titleForSegment(i), kit::Font::boldSystemFont(bar ? 12 : 13), rect.width() - 6,
                    kit::LineBreakMode::TruncateTail, 1, TextAlign::Center },
                rect.insetBy(3, 0), textColour);
        }
    }
    // Lifts the clip before the border is stroked, so the outline is not cut by its own shape.
    cairo_restore(cairo);
    Drawing::strokeRect(cairo, bounds, bar ? kit::Color::white(0, 0.4) : kit::Color::grayColor(), 1, radius);
}

void PageControlPainter::paintContent(const kit::View& view, PaintContext& context) const
{
    const auto& control = static_cast<const kit::PageControl&>(view);
    // The control itself decides whether its dots show; nothing is drawn otherwise.
    if (!control.isShowingDots())
        return;
    for (int page = 0; page < control.numberOfPages(); ++page) {
        kit::Rect dot = control.rectForDot(page);
        kit::Color colour
            = page == control.currentPage() ? control.currentPageIndicatorColor() : control.pageIndicatorColor();
        Drawing::fillRect(context.cairo, dot, colour, std::min(dot.width(), dot.height()) / 2);
    }
}

void ActivityIndicatorPainter::paintContent(const kit::View& view, PaintContext& context) const
{
    const auto& indicator = static_cast<const kit::ActivityIndicatorView&>(view);
    // A stopped indicator that does not hide is still drawn, with all spokes at the same strength.
    if (!indicator.isAnimating() && indicator.hidesWhenStopped())
        return;
    cairo_t* cairo = context.cairo;
    kit::Rect bounds = localBounds(view);
    double radius = std::min(bounds.width(), bounds.height()) / 2;
    int leading = indicator.leadingSpoke();
    kit::Color colour = indicator.color();
    cairo_save(cairo);
    // Moves the origin to the centre, so each spoke needs only its angle and two distances.
    cairo_translate(cairo, bounds.midX(), bounds.midY());
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    // The width grows with the radius but stays at 1.5 or more: a radius of 10 gives 2.2, a radius
    // of 5 would give 1.1 and is raised.
    cairo_set_line_width(cairo, std::max(1.5, radius * 0.22));
    for (int spoke = 0; spoke < 12; ++spoke) {
        // The leading spoke is darkest; those behind it fade.
        int behind = (leading - spoke + 12) % 12;
        // With spoke 2 leading, spoke 11 is (2 - 11 + 12) % 12 = 3 behind and gets 1 - 3/14, about
        // 0.79. The last, 11 behind, keeps about 0.21, so no spoke vanishes.
        double strength = indicator.isAnimating() ? 1.0 - behind / 14.0 : 0.5;
        // Spokes stand 30 degrees apart; the quarter turn taken off puts spoke 0 at the top, and
        // the numbers then run clockwise.
        double angle = spoke * M_PI / 6 - M_PI / 2;
        // Scales the colour's own alpha, so a translucent colour keeps its share.
        Drawing::setColor(cairo, colour.withAlpha(colour.clampedAlpha() * strength));
        cairo_move_to(cairo, std::cos(angle) * radius * 0.45, std::sin(angle) * radius * 0.45);
        cairo_line_to(cairo, std::cos(angle) * radius * 0.9, std::sin(angle) * radius * 0.9);
        cairo_stroke(cairo);
    }
    cairo_restore(cairo);
    // Only ever set, never cleared, so a request already made in the same context stands.
    if (indicator.isAnimating())
        context.keepsAnimating = true;
}

} // namespace veltrane::render
