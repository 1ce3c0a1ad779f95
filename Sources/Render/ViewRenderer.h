#pragma once

#include "Kit/View.h"
#include "Render/PaintContext.h"
#include "Render/ViewPainter.h"

#include <cairo.h>

#include <vector>

namespace veltrane::render {

// Walks a view tree and draws it with Cairo, the way a handset composites its layers: each view's
// presentation frame and transform, opacity as a group, shadow under the background, corner radius,
// the kind's own content, the subviews (clipped when asked, offset by the bounds origin), and the
// border on top. A view in a transition (push, flip, fade, curl) shows its picture from before the
// change leaving while its new content arrives. Views entirely outside the visible area are skipped.
class ViewRenderer {
public:
    explicit ViewRenderer(PaintContext context)
        : _context(context)
    {
    }

    // Draws `root` with its bounds' top-left at the context's current origin (a window or a
    // snapshot's subject is drawn where it is, not at its frame's origin).
    void drawRoot(const kit::View& root);
    // Views visited and drawn during the last draw (for benchmarks and tests).
    int viewsDrawn() const { return _viewsDrawn; }
    // Whether something drawn moves by itself and wants the next frame.
    bool keepsAnimating() const { return _context.keepsAnimating; }
    // Where the things that move by themselves were drawn (window points): the next frame redraws them.
    const std::vector<kit::Rect>& animatedRects() const { return _animatedRects; }

private:
    void drawView(const kit::View& view, bool atOrigin);
    // Shadow, background, the kind's own content with the subviews, border.
    void drawLayer(const kit::View& view, const kit::Rect& bounds);
    void drawContents(const kit::View& view, const kit::Rect& bounds);
    // The old picture leaving and the new content arriving, by the transition's kind and progress.
    void drawTransition(const kit::View& view, const kit::Rect& bounds, const kit::View::TransitionRecord& record);
    bool isOutsideClip(const kit::View& view, const kit::Rect& frame) const;
    // A translucent view whose only drawing is one picture: painted with its alpha, no group.
    bool paintsAloneWithAlpha(const kit::View& view) const;
    // A rectangle of the current user space in window points (its bounding box once transformed).
    kit::Rect toWindow(const kit::Rect& rect) const;
    void paint(const ViewPainter& painter, const kit::View& view, const kit::Rect& bounds, bool overlay);

    PaintContext _context;
    int _viewsDrawn = 0;
    std::vector<kit::Rect> _animatedRects;
};

} // namespace veltrane::render
