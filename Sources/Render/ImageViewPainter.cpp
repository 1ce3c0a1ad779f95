/*
 * Draws the image a view currently shows into its full bounds, passing on the context's opacity so
 * the picture can be faded without a group.
 */
#include "Render/ImageViewPainter.h"

#include "Kit/ImageView.h"
#include "Render/Drawing.h"

namespace veltrane::render {

void ImageViewPainter::paintContent(const kit::View& view, PaintContext& context) const
{
    const auto& imageView = static_cast<const kit::ImageView&>(view);
    kit::Rect bounds { 0, 0, view.bounds().width(), view.bounds().height() };
    Drawing::drawImage(context, imageView.displayedImage(), bounds, view.contentMode(), context.alpha);
}

} // namespace veltrane::render
