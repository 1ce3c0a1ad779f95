#pragma once

#include "Render/ViewPainter.h"

namespace veltrane::render {

// The displayed image (the highlighted one while highlighted) by the view's content mode.
class ImageViewPainter final : public ViewPainter {
public:
    void paintContent(const kit::View& view, PaintContext& context) const override;
    bool paintsWithAlpha() const override { return true; }
};

} // namespace veltrane::render
