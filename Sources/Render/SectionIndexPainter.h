#pragma once

#include "Render/ViewPainter.h"

namespace veltrane::render {

// A table's section index: its titles down the strip, each centred in its share of the height,
// over a rounded grey track while a finger is on it.
class SectionIndexPainter final : public ViewPainter {
public:
    void paintContent(const kit::View& view, PaintContext& context) const override;
};

} // namespace veltrane::render
