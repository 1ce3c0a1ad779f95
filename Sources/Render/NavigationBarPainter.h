#pragma once

#include "Render/ViewPainter.h"

namespace veltrane::render {

// The bar's face under its title and items: the custom background image when there is one, else the
// gloss over the tint (or black for the black styles) with a dark bottom line, the filled bodies of
// bordered items and the arrow-shaped back button.
class NavigationBarPainter final : public ViewPainter {
public:
    void paintContent(const kit::View& view, PaintContext& context) const override;
};

} // namespace veltrane::render
