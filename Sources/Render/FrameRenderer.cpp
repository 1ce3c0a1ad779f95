/*
 * Keeps a window's picture in one image surface and redraws the parts that changed. A frame lays
 * the window out, collects the damage, turns it into pixel-aligned clip rectangles and draws the
 * view tree and then the status bar through that clip. What a frame leaves behind, such as moving
 * rectangles, the clock text and debug tints, decides whether and where the next one draws. Layout
 * must come before collecting, and the display flags are cleared last.
 */
#include "Render/FrameRenderer.h"

#include "Kit/Animation.h"
#include "Kit/Application.h"
#include "Kit/Screen.h"
#include "Kit/Window.h"
#include "Render/StatusBarPainter.h"
#include "Render/ViewRenderer.h"

#include <cmath>

namespace veltrane::render {

namespace {
    // In points, added on each side of a damaged rectangle.
    constexpr double bleed = 2;
}

FrameRenderer::FrameRenderer(kit::Size points, double scale)
    : _points(points)
    , _scale(scale > 0 ? scale : 1)
    , _timeText(&StatusBarPainter::currentTimeText)
{
    // The surface is sized in pixels but carries the scale, so painters work in points: 320 points
    // at scale 2 are 640 pixels. The size needs _points and _scale, which are declared, and so
    // set, before it.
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

// Changes nothing, so a host may ask at will. Leftover tints count as a reason to draw, or they
// would stay on an idle screen. The clock is asked for its text just when the bar is shown.
bool FrameRenderer::needsFrame(const kit::View& window) const
{
    bool statusBar = statusBarShown();
    return !_everDrawn || window.needsDisplay() || window.needsLayout() || _keepsAnimating || !_flashedRects.empty()
        || kit::Animation::hasRunningAnimations() || statusBar != _statusBarDrawn
        || (statusBar && _timeText() != _lastTimeText);
}

// Layout runs before the check so that damage it marks belongs to this frame and not the next.
bool FrameRenderer::renderIfNeeded(kit::View& window, double now)
{
    window.layoutIfNeeded();
    if (!needsFrame(window))
        return false;
    draw(window, now, collectDamage(window));
    return true;
}

void FrameRenderer::render(kit::View& window, double now)
{
    window.layoutIfNeeded();
    // Called for its side effects: it takes the window's pending damage and records the window and
    // animation state. The returned region is dropped because everything is drawn.
    collectDamage(window);
    kit::DamageRegion all;
    all.addAll();
    draw(window, now, all);
}

// Takes the damage from the window, so a call must be followed by a draw or those changes are
// lost. It must also run before draw, which overwrites the clock text, bar state and moving
// rectangles compared here.
kit::DamageRegion FrameRenderer::collectDamage(kit::View& window)
{
    kit::DamageRegion damage;
    kit::Window* host = window.window();
    if (host)
        damage = host->takeDamage();
    bool statusBar = statusBarShown();
    // An animation moves presentation values that mark no damage: those frames are drawn whole, and
    // the first one after them too (where the views came to rest).
    bool animating = kit::Animation::hasRunningAnimations();
    if (!host || !_everDrawn || host != _lastWindow || animating || _animatedLastFrame || statusBar != _statusBarDrawn)
        damage.addAll();
    _lastWindow = host;
    _animatedLastFrame = animating;
    if (statusBar && _timeText() != _lastTimeText)
        damage.add({ 0, 0, _points.width, kit::Screen::statusBarHeight });
    // These were reported by the previous frame's renderer and mark no damage of their own.
    for (const kit::Rect& moving : _animatedRects)
        damage.add(moving);
    return damage;
}

// Rectangles wholly off the surface are dropped, so the result can be empty. At scale 2, x from
// 10.3 to 15.3 grows to 8.3 to 17.3 and then snaps outwards to 8 to 17.5, which is pixels 16 to
// 35.
std::vector<kit::Rect> FrameRenderer::clipRects(const kit::DamageRegion& damage) const
{
    kit::Rect screen { 0, 0, _points.width, _points.height };
    if (damage.coversAll())
        return { screen };
    std::vector<kit::Rect> rects;
    for (const kit::Rect& rect : damage.rects()) {
        // Painters bleed a little past a view's bounds (anti-aliased edges, round caps, bevels).
        kit::Rect inside = rect.insetBy(-bleed, -bleed).intersection(screen);
        if (inside.isEmpty())
            continue;
        // Whole pixels, so that the edges of the redrawn part are not blended with what was there.
        double left = std::floor(inside.minX() * _scale) / _scale, top = std::floor(inside.minY() * _scale) / _scale;
        double right = std::ceil(inside.maxX() * _scale) / _scale, bottom = std::ceil(inside.maxY() * _scale) / _scale;
        rects.push_back({ left, top, right - left, bottom - top });
    }
    return rects;
}

void FrameRenderer::draw(kit::View& window, double now, const kit::DamageRegion& damage)
{
    // A closed screen's pictures are gone by now; their surfaces go with them.
    _images.releaseUnused();
    // The count is compared with the last one seen, so several warnings between two frames release
    // the scaled copies once.
    if (unsigned warnings = kit::Application::shared().memoryWarningCount(); warnings != _memoryWarningsSeen) {
        _images.releaseScaled();
        _memoryWarningsSeen = warnings;
    }
    std::vector<kit::Rect> fresh = clipRects(damage);
    kit::DamageRegion withFlashes = damage;
    for (const kit::Rect& flashed : _flashedRects)
        withFlashes.add(flashed);
    // The areas tinted last time are redrawn to remove the tint, but just the fresh ones are
    // tinted again below. Tinting all of them would keep a flash alive for ever.
    std::vector<kit::Rect> rects = _flashedRects.empty() ? fresh : clipRects(withFlashes);
    _pixelsDrawn.clear();
    for (const kit::Rect& rect : rects)
        _pixelsDrawn.push_back({ static_cast<int>(std::lround(rect.x() * _scale)),
            static_cast<int>(std::lround(rect.y() * _scale)), static_cast<int>(std::lround(rect.width() * _scale)),
            static_cast<int>(std::lround(rect.height() * _scale)) });
    cairo_t* cairo = cairo_create(_surface.get());
    for (const kit::Rect& rect : rects)
        cairo_rectangle(cairo, rect.x(), rect.y(), rect.width(), rect.height());
    // All rectangles form one clip. With none the clip is empty, and the black paint and the
    // status bar leave the picture untouched.
    cairo_clip(cairo);
    // The window's own background, black where nothing is drawn, as the handset's screen.
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_paint(cairo);
    PaintContext context { cairo, now, _scale, &_images };
    // Points at a local vector, so the context must not be kept beyond this call.
    if (rects.size() > 1)
        context.damage = &rects;
    ViewRenderer renderer(context);
    if (!rects.empty())
        renderer.drawRoot(window);
    // Read after drawing, since the renderer learns during the walk what moves by itself.
    // needsFrame uses the flag and collectDamage the rectangles.
    _keepsAnimating = renderer.keepsAnimating();
    _animatedRects = renderer.animatedRects();
    _viewsDrawn = renderer.viewsDrawn();
    _statusBarDrawn = statusBarShown();
    if (_statusBarDrawn) {
        // Painted over the views, and the same string is kept for comparison, so a minute passing
        // during the draw is noticed next time.
        _lastTimeText = _timeText();
        StatusBarPainter::paint(cairo, _points.width, _lastTimeText);
    }
    // Emptied before flash, which fills it again.
    _flashedRects.clear();
    if (_flashesDamage && !fresh.empty())
        flash(cairo, fresh);
    cairo_destroy(cairo);
    // Pending drawing must reach the pixels before a host reads them directly.
    cairo_surface_flush(_surface.get());
    clearNeedsDisplay(window);
    _everDrawn = true;
}

void FrameRenderer::flash(cairo_t* cairo, const std::vector<kit::Rect>& rects)
{
    // The tint covers whole rectangles whatever clip the drawing left. They are filled as one
    // path, so overlaps are not tinted twice.
    cairo_reset_clip(cairo);
    cairo_set_source_rgba(cairo, 1, 0, 0.4, 0.35);
    for (const kit::Rect& rect : rects)
        cairo_rectangle(cairo, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_fill(cairo);
    // The next frame draws them again, untinted.
    _flashedRects = rects;
}

void FrameRenderer::clearNeedsDisplay(kit::View& view)
{
    // Stops at an unflagged view, so a flag set below one would survive.
    if (!view.needsDisplay())
        return;
    view.clearNeedsDisplay();
    for (const auto& subview : view.subviews())
        clearNeedsDisplay(*subview);
}

} // namespace veltrane::render
