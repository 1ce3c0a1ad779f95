/*
 * Lays out equal-width buttons and moves a marker to the touched one. setTitles numbers the
 * buttons through their tags and selects the first; buttonTouched shifts the selection, slides the
 * marker and reports the index read back from the tag. _lastSelected points at a button the
 * subview list owns, so it is reset whenever the buttons are replaced.
 */
#include "Apps/Screens/TopTabbar.h"

#include "Kit/Animation.h"
#include "Widgets/ColorText.h"

namespace veltrane {

TopTabbar::TopTabbar(kit::Rect frame)
    : kit::ImageView(frame)
{
    setImage(kit::Image::named("TopbarBackground.png"));
    setUserInteractionEnabled(true);
}

void TopTabbar::setTitles(const std::vector<std::string>& titles)
{
    if (titles.empty())
        return;
    // Clears everything in the bar, the old marker included.
    while (!subviews().empty())
        subviews().back()->removeFromSuperview();
    _lastSelected = nullptr;
    // A bar 320 wide with four titles gives segments of 80, starting at 0, 80, 160 and 240.
    double width = bounds().width() / static_cast<double>(titles.size());
    double height = bounds().height();
    // The bar owns the buttons and they own their actions, so a strong capture would be a cycle.
    std::weak_ptr<kit::View> weak = weak_from_this();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto button = kit::make<kit::Button>(kit::ButtonType::Custom);
        button->setFrame({ width * static_cast<double>(i), 0, width, height });
        button->setTitle(titles[i]);
        button->titleLabel()->setFont(kit::Font::boldSystemFont(titleFontSize));
        button->setTitleColor(toUIColor(titleColor));
        button->setTitleColor(kit::Color::whiteColor(), kit::ControlStateSelected);
        button->setTag(firstTag + static_cast<int>(i));
        button->addAction(
            [weak](kit::Control& sender) {
                if (auto bar = std::static_pointer_cast<TopTabbar>(weak.lock()))
                    bar->buttonTouched(sender);
            },
            kit::ControlEventTouchUpInside);
        addSubview(button);
    }
    // Must run before the marker is added: until then the subviews are all buttons, which the
    // static cast relies on.
    _lastSelected = static_cast<kit::Button*>(subviews().front().get());
    _lastSelected->setSelected(true);

    _selectedMask = kit::make<kit::ImageView>(kit::Image::named("TopbarArrow.png"));
    double markerHeight = _selectedMask->frame().height();
    // In a bar 33 high, a marker 7 high is centred at 33 - 3.5 - 2 = 27.5, leaving 2 below it.
    _selectedMask->setCenter({ width / 2, height - markerHeight / 2 - markerAboveBottom });
    addSubview(_selectedMask);
}

std::vector<std::shared_ptr<kit::Button>> TopTabbar::buttons() const
{
    std::vector<std::shared_ptr<kit::Button>> found;
    // The cast leaves out the marker, which is a subview too.
    for (const auto& view : subviews())
        if (auto button = std::dynamic_pointer_cast<kit::Button>(view))
            found.push_back(button);
    return found;
}

void TopTabbar::buttonTouched(kit::Control& sender)
{
    auto* button = dynamic_cast<kit::Button*>(&sender);
    // Touching the selected segment again neither animates nor reports.
    if (!button || button == _lastSelected)
        return;
    if (_lastSelected)
        _lastSelected->setSelected(false);
    button->setSelected(true);
    _lastSelected = button;
    kit::Point target { button->center().x, _selectedMask->center().y };
    // The copy keeps this marker alive for the animation even if setTitles replaces it meanwhile.
    auto mask = _selectedMask;
    kit::Animation::animate(markerAnimationSeconds, [mask, target] { mask->setCenter(target); });
    if (_selectionChanged)
        _selectionChanged(button->tag() - firstTag);
}

} // namespace veltrane
