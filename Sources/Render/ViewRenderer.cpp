#include "Render/ViewRenderer.h"

#include "Render/Drawing.h"
#include "Render/PainterRegistry.h"

#include <algorithm>

namespace veltrane::render {

void ViewRenderer::drawRoot(const kit::View& root)
{
    _viewsDrawn = 0;
    _context.keepsAnimating = false;
    drawView(root, true);
}

bool ViewRenderer::isOutsideClip(const kit::View& view, const kit::Rect& frame) const
{
    // Transformed or shadowed views may paint outside their frame: always draw them.
    if (!view.presentationTransform().isIdentity() || view.layer().shadowOpacity > 0)
        return false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(_context.cairo, &x1, &y1, &x2, &y2);
    kit::Rect visible { x1, y1, x2 - x1, y2 - y1 };
    kit::Rect extent = frame;
    // Subviews of an unclipped view may stick out; only a clipping view's frame bounds its drawing.
    if (!view.clipsToBounds() && !view.subviews().empty())
        return false;
    return !visible.intersects(extent);
}

void ViewRenderer::drawView(const kit::View& view, bool atOrigin)
{
    if (view.isHidden())
        return;
    double alpha = std::clamp(view.presentationAlpha(), 0.0, 1.0);
    if (alpha <= 0.001)
        return;
    kit::Rect frame = view.presentationFrame();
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
        cairo_matrix_t matrix { transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty };
        cairo_transform(cairo, &matrix);
        cairo_translate(cairo, -frame.width() / 2, -frame.height() / 2);
    }
    bool grouped = alpha < 0.999;
    if (grouped)
        cairo_push_group(cairo);

    kit::Rect bounds { 0, 0, frame.width(), frame.height() };
    const kit::LayerStyle& layer = view.layer();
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
    Drawing::strokeRect(cairo, bounds, layer.borderColor, layer.borderWidth, layer.cornerRadius);

    if (grouped) {
        cairo_pop_group_to_source(cairo);
        cairo_paint_with_alpha(cairo, alpha);
    }
    cairo_restore(cairo);
}

void ViewRenderer::drawContents(const kit::View& view, const kit::Rect& bounds)
{
    cairo_t* cairo = _context.cairo;
    const ViewPainter* painter = PainterRegistry::shared().painterFor(view);
    bool clips = view.clipsToBounds();
    if (clips) {
        cairo_save(cairo);
        Drawing::roundedRectPath(cairo, bounds, view.layer().cornerRadius);
        cairo_clip(cairo);
    }
    if (painter)
        painter->paintContent(view, _context);
    if (!view.subviews().empty()) {
        cairo_save(cairo);
        kit::Point origin = view.presentationBoundsOrigin();
        cairo_translate(cairo, -origin.x, -origin.y);
        for (const auto& subview : view.subviews())
            drawView(*subview, false);
        cairo_restore(cairo);
    }
    if (painter)
        painter->paintOverlay(view, _context);
    if (clips)
        cairo_restore(cairo);
}

} // namespace veltrane::render
