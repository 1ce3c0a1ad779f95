#pragma once

#include "Render/ViewPainter.h"

namespace veltrane::render {

// The progress overlay: the dimmed screen when asked, the dark rounded box at the overlay's opacity
// under its spinner and labels, and the progress pie in determinate mode.
class ProgressHUDPainter final : public ViewPainter {
public:
    void paintContent(const kit::View& view, PaintContext& context) const override;
};

} // namespace veltrane::render
