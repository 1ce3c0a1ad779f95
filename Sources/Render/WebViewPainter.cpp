/*
 * Draws the visible part of a web view's HTML page, scrolled and zoomed, and leaves the overlay to
 * the scroll view's painter.
 */
#include "Render/WebViewPainter.h"

#include "Kit/WebView.h"
#include "Render/HtmlPage.h"
#include "Render/ScrollViewPainter.h"

namespace veltrane::render {

void WebViewPainter::paintContent(const kit::View& view, PaintContext& context) const
{
    auto* web = dynamic_cast<const kit::WebView*>(view.superview());
    if (!web || web->scrollView().get() != &view)
        return;
    auto page = std::dynamic_pointer_cast<HtmlPage>(web->document());
    if (!page)
        return;
    kit::Point offset = view.presentationBoundsOrigin();
    double scale = web->pageScale();
    cairo_save(context.cairo);
    cairo_rectangle(context.cairo, 0, 0, view.bounds().width(), view.bounds().height());
    cairo_clip(context.cairo);
    // The offset is in the view's points, so the translation comes before the scale; the other way
    // round it would be scaled too.
    cairo_translate(context.cairo, -offset.x, -offset.y);
    cairo_scale(context.cairo, scale, scale);
    kit::Size size = view.bounds().size;
    // The visible rectangle in the page's own units: at scale 0.5, an offset of 200 and a width of
    // 320 become 400 and 640.
    page->draw(context.cairo, { { offset.x / scale, offset.y / scale }, { size.width / scale, size.height / scale } });
    cairo_restore(context.cairo);
    // A picture that lands later tells the web view, which asks for a new frame: no polling here.
}

void WebViewPainter::paintOverlay(const kit::View& view, PaintContext& context) const
{
    ScrollViewPainter().paintOverlay(view, context);
}

} // namespace veltrane::render
