/*
 * Gives each page dot either a colour or a picture, chosen by whether its page is the current one.
 * The constructor, both setters and the base class's hooks for page and layout changes all end in
 * updateDots, which sets the two base colours and rebuilds the picture views from scratch. No
 * other method writes the list of pictures, so its index stays the page number.
 */
#include "Widgets/SuperPageControl.h"

#include "Kit/Image.h"

namespace veltrane {

namespace {

    // Colour dots are the control's own round dots; an image state leaves them clear and puts a
    // picture on top instead.
    kit::Color dotColour(const SuperPageControl::ColorOrImage& value)
    {
        if (const auto* colour = std::get_if<kit::Color>(&value))
            return *colour;
        return kit::Color::clearColor();
    }

} // namespace

SuperPageControl::SuperPageControl(kit::Rect frame)
    : kit::PageControl(frame)
{
    updateDots();
}

void SuperPageControl::setColorOrImageForStateNormal(std::optional<ColorOrImage> value)
{
    if (!value)
        return;
    _normal = std::move(*value);
    updateDots();
}

void SuperPageControl::setColorOrImageForStateHightlighted(std::optional<ColorOrImage> value)
{
    if (!value)
        return;
    _highlighted = std::move(*value);
    updateDots();
}

std::shared_ptr<kit::ImageView> SuperPageControl::imageDot(int page) const
{
    return page >= 0 && page < static_cast<int>(_imageDots.size()) ? _imageDots[page] : nullptr;
}

void SuperPageControl::updateDots()
{
    setPageIndicatorColor(dotColour(_normal));
    setCurrentPageIndicatorColor(dotColour(_highlighted));
    // The old pictures are detached before the list is refilled, because the refill drops the
    // handles needed to reach them.
    for (auto& dot : _imageDots)
        if (dot)
            dot->removeFromSuperview();
    // Sized to the present page count with an empty entry for each page; a page with a colour
    // keeps its empty entry.
    _imageDots.assign(static_cast<std::size_t>(numberOfPages()), nullptr);
    for (int page = 0; page < numberOfPages(); ++page) {
        const ColorOrImage& value = page == currentPage() ? _highlighted : _normal;
        const auto* path = std::get_if<std::string>(&value);
        if (!path)
            continue;
        auto dot = kit::make<kit::ImageView>(kit::Image::fromFile(*path));
        dot->setCenter(rectForDot(page).center());
        addSubview(dot);
        _imageDots[page] = dot;
    }
    setNeedsDisplay();
}

} // namespace veltrane
