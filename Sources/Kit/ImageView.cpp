#include "Kit/ImageView.h"

#include <algorithm>

namespace veltrane::kit {

ImageView::ImageView()
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(Rect frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(Image image)
    : View(Rect { { 0, 0 }, image.size() })
    , _image(std::move(image))
{
    setUserInteractionEnabled(false);
}

void ImageView::setImage(Image image)
{
    _image = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(Image image)
{
    _highlightedImage = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted)
{
    _highlighted = highlighted;
    setNeedsDisplay();
}

const Image& ImageView::displayedImage() const
{
    return _highlighted && !_highlightedImage.isEmpty() ? _highlightedImage : _image;
}

Size ImageView::sizeThatFits(Size) const
{
    return displayedImage().size();
}

Rect ImageView::imageRect() const
{
    Size box = frame().size;
    Size picture = displayedImage().size();
    if (picture.isEmpty())
        return {};
    auto placed = [&](double w, double h, double x, double y) { return Rect { x, y, w, h }; };
    double sx = box.width / picture.width, sy = box.height / picture.height;
    switch (contentMode()) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return { 0, 0, box.width, box.height };
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        double s = contentMode() == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        double w = picture.width * s, h = picture.height * s;
        return placed(w, h, (box.width - w) / 2, (box.height - h) / 2);
    }
    case ContentMode::Center:
        return placed(
            picture.width, picture.height, (box.width - picture.width) / 2, (box.height - picture.height) / 2);
    case ContentMode::Top:
        return placed(picture.width, picture.height, (box.width - picture.width) / 2, 0);
    case ContentMode::Bottom:
        return placed(picture.width, picture.height, (box.width - picture.width) / 2, box.height - picture.height);
    case ContentMode::Left:
        return placed(picture.width, picture.height, 0, (box.height - picture.height) / 2);
    case ContentMode::Right:
        return placed(picture.width, picture.height, box.width - picture.width, (box.height - picture.height) / 2);
    case ContentMode::TopLeft:
        return placed(picture.width, picture.height, 0, 0);
    case ContentMode::TopRight:
        return placed(picture.width, picture.height, box.width - picture.width, 0);
    case ContentMode::BottomLeft:
        return placed(picture.width, picture.height, 0, box.height - picture.height);
    case ContentMode::BottomRight:
        return placed(picture.width, picture.height, box.width - picture.width, box.height - picture.height);
    }
    return {};
}

} // namespace veltrane::kit
