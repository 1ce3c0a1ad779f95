#pragma once

#include "Kit/DamageRegion.h"
#include "Kit/View.h"
#include "Render/ImageSurfaceCache.h"
#include "Render/Snapshot.h"

#include <functional>
#include <string>
#include <vector>

namespace veltrane::render {

// A rectangle of the surface in pixels.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// Keeps the picture of one window and redraws it only when something changed: a view raised its
// display flag (Kit raises it on every visible change and passes it up to the window), an animation
// is running, something drawn moves by itself, or the status bar was shown, hidden or its clock ticked
// over. An idle frame is a few flag checks. Only what changed is drawn again: the window's damaged
// rectangles, where something moved by itself, the clock; the whole picture while an animation runs.
class FrameRenderer {
public:
    FrameRenderer(kit::Size points, double scale);

    // Lays the window out and draws its damaged part if needed; returns whether it drew.
    bool renderIfNeeded(kit::View& window, double now);
    // Draws the whole window.
    void render(kit::View& window, double now);
    bool needsFrame(const kit::View& window) const;

    cairo_surface_t* surface() const { return _surface.get(); }
    kit::Size pointSize() const { return _points; }
    double scale() const { return _scale; }
    int pixelWidth() const;
    int pixelHeight() const;
    int viewsDrawnLastFrame() const { return _viewsDrawn; }
    const ImageSurfaceCache& images() const { return _images; }
    // What the last frame drew again, in pixels (the whole surface after a full frame): a host copies
    // only these to the screen.
    const std::vector<PixelRect>& pixelsDrawnLastFrame() const { return _pixelsDrawn; }
    // A debug aid: each damaged rectangle is tinted for one frame.
    void setFlashesDamage(bool flashes) { _flashesDamage = flashes; }

    // The status bar's clock text ("14:05"); the headless host fixes it for repeatable pictures.
    void setTimeText(std::function<std::string()> provider) { _timeText = std::move(provider); }

    // Clears the display flags of a tree after it was drawn. Only flagged views are walked: a clean
    // view has a clean subtree, because Kit raises the flag on every ancestor.
    static void clearNeedsDisplay(kit::View& view);

private:
    // What must be drawn again; covers all when the window cannot say.
    kit::DamageRegion collectDamage(kit::View& window);
    void draw(kit::View& window, double now, const kit::DamageRegion& damage);
    // Pixel-aligned rectangles of the damage inside the surface, in points.
    std::vector<kit::Rect> clipRects(const kit::DamageRegion& damage) const;
    void flash(cairo_t* cairo, const std::vector<kit::Rect>& rects);
    bool statusBarShown() const;

    kit::Size _points;
    double _scale;
    SurfacePointer _surface;
    ImageSurfaceCache _images;
    std::function<std::string()> _timeText;
    std::string _lastTimeText;
    bool _keepsAnimating = false;
    std::vector<kit::Rect> _animatedRects;
    bool _animatedLastFrame = false;
    const kit::View* _lastWindow = nullptr;
    std::vector<PixelRect> _pixelsDrawn;
    bool _flashesDamage = false;
    unsigned _memoryWarningsSeen = 0;
    std::vector<kit::Rect> _flashedRects;
    bool _statusBarDrawn = false;
    bool _everDrawn = false;
    int _viewsDrawn = 0;
};

} // namespace veltrane::render
