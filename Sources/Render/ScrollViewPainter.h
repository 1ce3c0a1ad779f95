#pragma once

#include "Render/ViewPainter.h"

namespace veltrane::render {

// The thin scroll indicators, shown while the content moves.
class ScrollViewPainter final : public ViewPainter {
public:
    void paintOverlay(const kit::View& view, PaintContext& context) const override;
};

} // namespace veltrane::render
