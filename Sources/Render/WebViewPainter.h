#pragma once

#include "Render/ViewPainter.h"

namespace veltrane::render {

// A web view's page, drawn in its scroll view's content under any native subviews, scrolled with it.
class WebViewPainter final : public ViewPainter {
public:
    // Registered for the scroll view kind: draws only when that scroll view is a web view's own.
    void paintContent(const kit::View& view, PaintContext& context) const override;
    void paintOverlay(const kit::View& view, PaintContext& context) const override;
};

} // namespace veltrane::render
