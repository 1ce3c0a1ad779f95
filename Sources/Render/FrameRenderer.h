#pragma once

#include "Kit/View.h"
#include "Render/ImageSurfaceCache.h"
#include "Render/Snapshot.h"

#include <functional>
#include <string>

namespace veltrane::render {

// Keeps the picture of one window and redraws it only when something changed: a view raised its
// display flag (Kit raises it on every visible change and passes it up to the window), an animation
// is running, something drawn moves by itself, or the status bar was shown, hidden or its clock ticked
// over. An idle frame is a few flag checks.
class FrameRenderer {
public:
    FrameRenderer(kit::Size points, double scale);

    // Lays the window out and draws it if needed; returns whether it drew.
    bool renderIfNeeded(kit::View& window, double now);
    // Draws whatever the flags say.
    void render(kit::View& window, double now);
    bool needsFrame(const kit::View& window) const;

    cairo_surface_t* surface() const { return _surface.get(); }
    kit::Size pointSize() const { return _points; }
    double scale() const { return _scale; }
    int pixelWidth() const;
    int pixelHeight() const;
    int framesDrawn() const { return _framesDrawn; }
    int viewsDrawnLastFrame() const { return _viewsDrawn; }

    // The status bar's clock text ("14:05"); the headless host fixes it for repeatable pictures.
    void setTimeText(std::function<std::string()> provider) { _timeText = std::move(provider); }

    // Clears the display flags of a tree after it was drawn. Only flagged views are walked: a clean
    // view has a clean subtree, because Kit raises the flag on every ancestor.
    static void clearNeedsDisplay(kit::View& view);

private:
    bool statusBarShown() const;

    kit::Size _points;
    double _scale;
    SurfacePointer _surface;
    ImageSurfaceCache _images;
    std::function<std::string()> _timeText;
    std::string _lastTimeText;
    bool _keepsAnimating = false;
    bool _statusBarDrawn = false;
    bool _everDrawn = false;
    int _framesDrawn = 0;
    int _viewsDrawn = 0;
};

} // namespace veltrane::render
