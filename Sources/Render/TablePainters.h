#pragma once

#include "Render/ViewPainter.h"

namespace veltrane::render {

// Separators between rows and, for grouped tables, the rounded outline of each section (its corners
// cut back to the table's background).
class TableViewPainter final : public ViewPainter {
public:
    void paintOverlay(const kit::View& view, PaintContext& context) const override;
};

// A cell's standard accessory (disclosure chevron, check mark) and the minus of its delete control.
class TableViewCellPainter final : public ViewPainter {
public:
    void paintOverlay(const kit::View& view, PaintContext& context) const override;
};

} // namespace veltrane::render
