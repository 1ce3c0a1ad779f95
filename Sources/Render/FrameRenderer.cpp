#include "Render/FrameRenderer.h"

#include "Kit/Animation.h"
#include "Kit/Application.h"
#include "Render/StatusBarPainter.h"
#include "Render/ViewRenderer.h"

#include <cmath>

namespace veltrane::render {

FrameRenderer::FrameRenderer(kit::Size points, double scale)
    : _points(points)
    , _scale(scale > 0 ? scale : 1)
    , _timeText(&StatusBarPainter::currentTimeText)
{
    _surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth(), pixelHeight()));
    cairo_surface_set_device_scale(_surface.get(), _scale, _scale);
}

int FrameRenderer::pixelWidth() const
{
    return static_cast<int>(std::lround(_points.width * _scale));
}
int FrameRenderer::pixelHeight() const
{
    return static_cast<int>(std::lround(_points.height * _scale));
}

bool FrameRenderer::statusBarShown() const
{
    return !kit::Application::shared().isStatusBarHidden();
}

bool FrameRenderer::needsFrame(const kit::View& window) const
{
    bool statusBar = statusBarShown();
    return !_everDrawn || window.needsDisplay() || window.needsLayout() || _keepsAnimating
        || kit::Animation::hasRunningAnimations() || statusBar != _statusBarDrawn
        || (statusBar && _timeText() != _lastTimeText);
}

bool FrameRenderer::renderIfNeeded(kit::View& window, double now)
{
    window.layoutIfNeeded();
    if (!needsFrame(window))
        return false;
    render(window, now);
    return true;
}

void FrameRenderer::render(kit::View& window, double now)
{
    window.layoutIfNeeded();
    // A closed screen's pictures are gone by now; their surfaces go with them.
    _images.releaseUnused();
    cairo_t* cairo = cairo_create(_surface.get());
    // The window's own background, black where nothing is drawn, as the handset's screen.
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_paint(cairo);
    PaintContext context { cairo, now, _scale, &_images };
    ViewRenderer renderer(context);
    renderer.drawRoot(window);
    _keepsAnimating = renderer.keepsAnimating();
    _viewsDrawn = renderer.viewsDrawn();
    _statusBarDrawn = statusBarShown();
    if (_statusBarDrawn) {
        _lastTimeText = _timeText();
        StatusBarPainter::paint(cairo, _points.width, _lastTimeText);
    }
    cairo_destroy(cairo);
    cairo_surface_flush(_surface.get());
    clearNeedsDisplay(window);
    _everDrawn = true;
    ++_framesDrawn;
}

void FrameRenderer::clearNeedsDisplay(kit::View& view)
{
    if (!view.needsDisplay())
        return;
    view.clearNeedsDisplay();
    for (const auto& subview : view.subviews())
        clearNeedsDisplay(*subview);
}

} // namespace veltrane::render
