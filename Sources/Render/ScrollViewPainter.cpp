/*
 * Draws a scroll view's position bars over its content, in an overlay pass that does nothing while
 * the view is neither dragged nor moving. The visible extent against the content size sets a bar's
 * length, and the presentation offset sets its place. TableViewPainter calls the same method for
 * tables.
 */
#include "Render/ScrollViewPainter.h"

#include "Kit/ScrollView.h"
#include "Render/Drawing.h"

#include <algorithm>

namespace veltrane::render {

void ScrollViewPainter::paintOverlay(const kit::View& view, PaintContext& context) const
{
    const auto& scrollView = static_cast<const kit::ScrollView&>(view);
    if (!scrollView.isDragging() && !scrollView.isMoving())
        return;
    kit::Point offset = view.presentationBoundsOrigin();
    kit::Size extent = view.bounds().size;
    kit::Size content = scrollView.contentSize();
    kit::EdgeInsets insets = scrollView.scrollIndicatorInsets();
    kit::Color colour = kit::Color::blackColor().withAlpha(0.45);
    // The overlay is drawn in the scroll view's own (unscrolled) coordinates.
    if (scrollView.showsVerticalScrollIndicator() && content.height > extent.height) {
        // For an extent of 480, content of 1920, no insets and an offset of 720: track 476, length
        // 119, progress 0.5, so the bar starts at 180.5.
        double track = extent.height - insets.top - insets.bottom - 4;
        double length = std::max(14.0, track * extent.height / content.height);
        // The size check above keeps the divisor positive. Clamping holds the bar at its end when
        // the content is pulled past an edge.
        double progress = std::clamp(offset.y / (content.height - extent.height), 0.0, 1.0);
        double y = insets.top + 2 + (track - length) * progress;
        Drawing::fillRect(context.cairo, { extent.width - 5 - insets.right, y, 3, length }, colour, 1.5);
    }
    if (scrollView.showsHorizontalScrollIndicator() && content.width > extent.width) {
        double track = extent.width - insets.left - insets.right - 4;
        double length = std::max(14.0, track * extent.width / content.width);
        double progress = std::clamp(offset.x / (content.width - extent.width), 0.0, 1.0);
        double x = insets.left + 2 + (track - length) * progress;
        Drawing::fillRect(context.cairo, { x, extent.height - 5 - insets.bottom, length, 3 }, colour, 1.5);
    }
}

} // namespace veltrane::render
