#pragma once

#include "Kit/View.h"
#include "Render/PaintContext.h"

namespace veltrane::render {

// Draws what one kind of view shows besides what every view has (background, border, shadow),
// in the view's own coordinates. `paintContent` goes under the subviews, `paintOverlay` above them
// (scroll indicators, a focused field's caret).
class ViewPainter {
public:
    virtual ~ViewPainter() = default;
    virtual void paintContent(const kit::View&, PaintContext&) const { }
    virtual void paintOverlay(const kit::View&, PaintContext&) const { }
    // Whether the content is one picture painted with the context's alpha, so that a translucent view
    // that has nothing else to draw needs no group.
    virtual bool paintsWithAlpha() const { return false; }
};

} // namespace veltrane::render
