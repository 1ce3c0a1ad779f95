#pragma once

#include "Kit/Image.h"
#include "Kit/View.h"

namespace veltrane::kit {

// Shows an image according to its content mode. Takes no touches unless told to.
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(Rect frame);
    // Sized to the image.
    explicit ImageView(Image image);
    const char* className() const override { return "ImageView"; }

    const Image& image() const { return _image; }
    void setImage(Image image);
    const Image& highlightedImage() const { return _highlightedImage; }
    void setHighlightedImage(Image image);
    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted);
    // What is on screen now.
    const Image& displayedImage() const;

    Size sizeThatFits(Size size) const override;
    // Where the image lands inside the bounds for the content mode.
    Rect imageRect() const;

private:
    Image _image;
    Image _highlightedImage;
    bool _highlighted = false;
};

} // namespace veltrane::kit
