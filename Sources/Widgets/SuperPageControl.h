#pragma once

#include "Kit/ImageView.h"
#include "Kit/PageControl.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace veltrane {

// Page dots whose normal and current dot are each a colour (a round dot) or the path of an image
// file (that picture as the dot). Grey dots with a white current one unless told otherwise.
class SuperPageControl : public kit::PageControl {
public:
    using ColorOrImage = std::variant<kit::Color, std::string>;

    explicit SuperPageControl(kit::Rect frame);
    const char* className() const override { return "SuperPageControl"; }

    const ColorOrImage& colorOrImageForStateNormal() const { return _normal; }
    const ColorOrImage& colorOrImageForStateHightlighted() const { return _highlighted; }
    // Nothing leaves the value as it was.
    void setColorOrImageForStateNormal(std::optional<ColorOrImage> value);
    void setColorOrImageForStateHightlighted(std::optional<ColorOrImage> value);

    // Redraws every dot from the current page and the two values.
    void updateDots();
    // The picture shown as dot `page`, when its value is an image; nothing for a colour dot.
    std::shared_ptr<kit::ImageView> imageDot(int page) const;

protected:
    void pagesDidChange() override { updateDots(); }
    void layoutSubviews() override { updateDots(); }

private:
    ColorOrImage _normal = kit::Color::grayColor();
    ColorOrImage _highlighted = kit::Color::whiteColor();
    std::vector<std::shared_ptr<kit::ImageView>> _imageDots;
};

} // namespace veltrane
