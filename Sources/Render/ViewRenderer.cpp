/*
 * Draws a view tree recursively through one paint context. drawView places a view, settles its
 * opacity and hands it to drawLayer, or to drawTransition while a transition record is in force.
 * drawLayer paints the shadow, background and border around drawContents, which calls the painter
 * and goes back to drawView for the subviews. Each drawView saves and restores the Cairo state and
 * the context's alpha, so one view's settings don't reach its siblings. The animation flag is
 * instead gathered over the whole draw.
 */
#include "Render/ViewRenderer.h"

#include "Kit/Animation.h"
#include "Render/Drawing.h"
#include "Render/PainterRegistry.h"
#include "Render/TransitionPicture.h"

#include <algorithm>
#include <cmath>

namespace veltrane::render {

namespace {
    // Painters bleed a little past a view's bounds (anti-aliased edges, round caps).
    constexpr double groupMargin = 2;
}

// Clears the results of the previous draw first, so that the counters and rectangles describe this
// one alone. The root skips the clip test, but a hidden or fully transparent root still draws
// nothing.
void ViewRenderer::drawRoot(const kit::View& root)
{
    _viewsDrawn = 0;
    _context.keepsAnimating = false;
    _animatedRects.clear();
    drawView(root, true);
}

bool ViewRenderer::isOutsideClip(const kit::View& view, const kit::Rect& frame) const
{
    // Transformed or shadowed views may paint outside their frame: always draw them.
    if (!view.presentationTransform().isIdentity() || view.layer().shadowOpacity > 0)
        return false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The extents come in the current user space, which is still the superview's here, as is the
    // frame. The test therefore has to run before drawView translates to the view.
    cairo_clip_extents(_context.cairo, &x1, &y1, &x2, &y2);
    kit::Rect visible { x1, y1, x2 - x1, y2 - y1 };
    kit::Rect extent = frame;
    // Subviews of an unclipped view may stick out; only a clipping view's frame bounds its drawing.
    if (!view.clipsToBounds() && !view.subviews().empty())
        return false;
    if (!visible.intersects(extent))
        return true;
    // The extents are one bounding box: a clip made of two opposite corners spans everything
    // between them. The damage list is finer, so a view in the middle that touches neither corner
    // is still skipped.
    if (!_context.damage)
        return false;
    kit::Rect inWindow = toWindow(extent);
    return std::none_of(_context.damage->begin(), _context.damage->end(),
        [&](const kit::Rect& damaged) { return damaged.intersects(inWindow); });
}

// All four corners are mapped, because under a rotation two opposite ones don't give the bounds. A
// 10 by 20 rectangle at the origin under a quarter turn (x' = −y, y' = x) has its corners at (0,
// 0), (0, 10), (−20, 0) and (−20, 10), which gives { −20, 0, 20, 10 }.
kit::Rect ViewRenderer::toWindow(const kit::Rect& rect) const
{
    double xs[] = { rect.minX(), rect.maxX(), rect.minX(), rect.maxX() };
    double ys[] = { rect.minY(), rect.minY(), rect.maxY(), rect.maxY() };
    double left = 0, top = 0, right = 0, bottom = 0;
    for (int corner = 0; corner < 4; ++corner) {
        cairo_user_to_device(_context.cairo, &xs[corner], &ys[corner]);
        left = corner == 0 ? xs[corner] : std::min(left, xs[corner]);
        right = corner == 0 ? xs[corner] : std::max(right, xs[corner]);
        top = corner == 0 ? ys[corner] : std::min(top, ys[corner]);
        bottom = corner == 0 ? ys[corner] : std::max(bottom, ys[corner]);
    }
    return { left, top, right - left, bottom - top };
}

void ViewRenderer::paint(const ViewPainter& painter, const kit::View& view, const kit::Rect& bounds, bool overlay)
{
    // A painter that asks for the next frame is drawn again there, and only its view needs to be.
    bool earlier = _context.keepsAnimating;
    // Cleared so that the flag tells what this painter alone asks for. Without that, one animated
    // view would add the rectangle of each view painted after it. The earlier value is merged back
    // at the end.
    _context.keepsAnimating = false;
    if (overlay)
        painter.paintOverlay(view, _context);
    else
        painter.paintContent(view, _context);
    if (_context.keepsAnimating)
        _animatedRects.push_back(toWindow(bounds));
    _context.keepsAnimating = _context.keepsAnimating || earlier;
}

void ViewRenderer::drawView(const kit::View& view, bool atOrigin)
{
    if (view.isHidden())
        return;
    double alpha = std::clamp(view.presentationAlpha(), 0.0, 1.0);
    if (alpha <= 0.001)
        return;
    kit::Rect frame = view.presentationFrame();
    // A view skipped here takes its subviews with it; that is why isOutsideClip says no for
    // unclipped views that have some.
    if (!atOrigin && isOutsideClip(view, frame))
        return;
    ++_viewsDrawn;
    cairo_t* cairo = _context.cairo;
    cairo_save(cairo);
    if (!atOrigin)
        cairo_translate(cairo, frame.x(), frame.y());
    kit::AffineTransform transform = view.presentationTransform();
    if (!transform.isIdentity()) {
        // Transforms turn about the view's centre.
        cairo_translate(cairo, frame.width() / 2, frame.height() / 2);
        // The fields go in Cairo's order xx, yx, xy, yy, x0, y0, so a point maps to (a·x + c·y +
        // tx, b·x + d·y + ty). Cairo applies the latest call first: the centre goes to the origin,
        // the matrix acts, then the centre goes back. In a 100 by 40 view, (50, 20) stays put
        // under a turn or a scale.
        cairo_matrix_t matrix { transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty };
        cairo_transform(cairo, &matrix);
        cairo_translate(cairo, -frame.width() / 2, -frame.height() / 2);
    }
    // A nearly opaque view is drawn straight, and a lone picture takes the alpha itself. Anything
    // else is composed opaquely in a group and faded once: at 0.5, two overlapping opaque parts
    // faded one by one would cover 0.75 where they overlap, and the lower one would show through.
    bool translucent = alpha < 0.999;
    bool direct = translucent && paintsAloneWithAlpha(view);
    bool grouped = translucent && !direct;
    // While animations run, subviews may be drawn away from where their frames say.
    if (grouped && !kit::Animation::hasRunningAnimations()) {
        // The group is only as large as what the view draws (a group's surface is the clip's size).
        kit::Point origin = view.bounds().origin;
        kit::Rect drawn = view.extent().offsetBy(-origin.x, -origin.y).insetBy(-groupMargin, -groupMargin);
        cairo_rectangle(cairo, drawn.x(), drawn.y(), drawn.width(), drawn.height());
        cairo_clip(cairo);
    }
    if (grouped)
        cairo_push_group(cairo);
    // Kept in a local because the subviews change the same context on the way down. A painter sees
    // the view's alpha only in the direct case; in a group it sees 1, or the fading would happen
    // twice.
    double outerAlpha = _context.alpha;
    _context.alpha = direct ? alpha : 1;

    kit::Rect bounds { 0, 0, frame.width(), frame.height() };
    if (const auto* record = view.transitionAt(_context.now))
        drawTransition(view, bounds, *record);
    else
        drawLayer(view, bounds);

    _context.alpha = outerAlpha;
    if (grouped) {
        cairo_pop_group_to_source(cairo);
        cairo_paint_with_alpha(cairo, alpha);
    }
    cairo_restore(cairo);
}

// Each condition rules out a second thing drawn under or over the picture, which would show
// through it if both were painted with the alpha. A running transition counts too, since it mixes
// two pictures.
bool ViewRenderer::paintsAloneWithAlpha(const kit::View& view) const
{
    const ViewPainter* painter = PainterRegistry::shared().painterFor(view);
    const kit::LayerStyle& layer = view.layer();
    return painter && painter->paintsWithAlpha() && view.subviews().empty()
        && view.presentationBackgroundColor().isClear() && layer.borderWidth <= 0 && layer.shadowOpacity <= 0
        && !view.transitionAt(_context.now);
}

void ViewRenderer::drawLayer(const kit::View& view, const kit::Rect& bounds)
{
    cairo_t* cairo = _context.cairo;
    const kit::LayerStyle& layer = view.layer();
    // The colour's own alpha and the layer's opacity multiply: 0.5 and 0.5 give a shadow of 0.25.
    if (layer.shadowOpacity > 0) {
        kit::Rect shape = layer.shadowPath.value_or(bounds);
        cairo_save(cairo);
        cairo_translate(cairo, layer.shadowOffset.width, layer.shadowOffset.height);
        Drawing::softShadow(cairo, shape, layer.cornerRadius,
            layer.shadowColor.withAlpha(layer.shadowColor.clampedAlpha() * std::clamp(layer.shadowOpacity, 0.0, 1.0)),
            layer.shadowRadius);
        cairo_restore(cairo);
    }
    Drawing::fillRect(cairo, bounds, view.presentationBackgroundColor(), layer.cornerRadius);
    drawContents(view, bounds);
    // Drawn after drawContents has dropped its clip, so the subviews can't cover the border and
    // its outer edge isn't cut off.
    Drawing::strokeRect(cairo, bounds, layer.borderColor, layer.borderWidth, layer.cornerRadius);
}

void ViewRenderer::drawTransition(
    const kit::View& view, const kit::Rect& bounds, const kit::View::TransitionRecord& record)
{
    cairo_t* cairo = _context.cairo;
    double elapsed = _context.now - record.start;
    // Before the record's start the transition holds at its first state.
    double progress = elapsed <= 0 ? 0 : record.options.progressAt(elapsed);
    cairo_push_group(cairo);
    drawLayer(view, bounds);
    // The new content becomes one pattern, which can be moved, squeezed or faded as a whole. It is
    // owned here, so each way out after this line has to reach the destroy at the end.
    cairo_pattern_t* arriving = cairo_pop_group(cairo);
    const auto* picture = dynamic_cast<const TransitionPicture*>(record.before.get());
    double width = bounds.width(), height = bounds.height();

    // Paints the new content or the old picture moved by (dx, dy) and squeezed across to `squeeze`
    // of its width about the centre.
    auto paint = [&](bool isNew, double dx, double dy, double alpha, double squeeze = 1) {
        // With no old picture only the new side is painted. A squeeze of zero has to stop here,
        // since a scale of 0 can't be inverted and would put the Cairo context into an error
        // state.
        if (alpha <= 0 || squeeze <= 0 || (!isNew && !picture))
            return;
        cairo_save(cairo);
        cairo_translate(cairo, dx + width / 2, dy);
        cairo_scale(cairo, squeeze, 1);
        cairo_translate(cairo, -width / 2, 0);
        if (isNew)
            cairo_set_source(cairo, arriving);
        else
            cairo_set_source_surface(cairo, picture->surface(), 0, 0);
        cairo_paint_with_alpha(cairo, alpha);
        cairo_restore(cairo);
    };

    cairo_save(cairo);
    cairo_rectangle(cairo, 0, 0, width, height);
    cairo_clip(cairo);
    switch (record.kind) {
    // The two sides meet at one edge all the way: at width 320 and progress 0.25 the old picture
    // stands at −80 and the new content at 240.
    case kit::Transition::PushFromRight:
        paint(false, -progress * width, 0, 1);
        paint(true, (1 - progress) * width, 0, 1);
        break;
    case kit::Transition::PushFromLeft:
        paint(false, progress * width, 0, 1);
        paint(true, -(1 - progress) * width, 0, 1);
        break;
    case kit::Transition::FlipFromRight:
    case kit::Transition::FlipFromLeft: {
        // Turned edge-on half-way: the old side narrows away, then the new side widens in.
        double squeeze = std::abs(std::cos(progress * M_PI));
        // At progress 0.25 the old side is squeezed to |cos 45°| ≈ 0.71 of its width; at 0.75 the
        // new side is just as wide.
        paint(progress >= 0.5, 0, 0, 1, squeeze);
        break;
    }
    // The moving picture is painted last, so it lies on top: here the old one slides up off the
    // new, below the new one comes down over the old. At height 480 and progress 0.25 the old
    // stands at −120 here, the new at −360 there.
    case kit::Transition::CurlUp:
        paint(true, 0, 0, 1);
        paint(false, 0, -progress * height, 1);
        break;
    case kit::Transition::CurlDown:
        paint(false, 0, 0, 1);
        paint(true, 0, -(1 - progress) * height, 1);
        break;
    case kit::Transition::Fade:
        // Added, so that the two weigh (1 − p) and p whatever their own transparency.
        cairo_push_group(cairo);
        // The group starts empty, so the addition sums only these two and not what lies beneath.
        // Two opaque pictures at 0.5 add up to 1, where painting one over the other would reach
        // 0.75. Popping the group also brings back the usual operator for the final paint.
        paint(false, 0, 0, 1 - progress);
        cairo_set_operator(cairo, CAIRO_OPERATOR_ADD);
        paint(true, 0, 0, progress);
        cairo_pop_group_to_source(cairo);
        cairo_paint(cairo);
        break;
    case kit::Transition::None:
        paint(true, 0, 0, 1);
        break;
    }
    cairo_restore(cairo);
    cairo_pattern_destroy(arriving);
}

void ViewRenderer::drawContents(const kit::View& view, const kit::Rect& bounds)
{
    cairo_t* cairo = _context.cairo;
    // Without a painter for its kind a view still clips and draws its subviews.
    const ViewPainter* painter = PainterRegistry::shared().painterFor(view);
    bool clips = view.clipsToBounds();
    if (clips) {
        cairo_save(cairo);
        Drawing::roundedRectPath(cairo, bounds, view.layer().cornerRadius);
        cairo_clip(cairo);
    }
    if (painter)
        paint(*painter, view, bounds, false);
    if (!view.subviews().empty()) {
        cairo_save(cairo);
        // Only the subviews move with the bounds origin. The painter's content and overlay are
        // drawn outside this translation, so scroll indicators stay in place, and a painter that
        // scrolls has to apply the origin itself.
        kit::Point origin = view.presentationBoundsOrigin();
        cairo_translate(cairo, -origin.x, -origin.y);
        for (const auto& subview : view.subviews())
            drawView(*subview, false);
        cairo_restore(cairo);
    }
    if (painter)
        paint(*painter, view, bounds, true);
    if (clips)
        cairo_restore(cairo);
}

} // namespace veltrane::render
