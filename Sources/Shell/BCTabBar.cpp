/*
 * Lays out a row of equal tabs over a background and reports touches on them. A touch travels from
 * the tab's action through tabSelected to the delegate as an index; the highlight does not move
 * until setSelectedTab is called.
 */
#include "Shell/BCTabBar.h"

#include "Kit/Image.h"

namespace veltrane {

using namespace kit;

BCTabBar::BCTabBar(Rect frame)
    : View(frame)
    , _backgroundImage(make<ImageView>(Image::named(backgroundImageName)))
{
    _backgroundImage->setContentMode(ContentMode::ScaleToFill);
    _backgroundImage->setUserInteractionEnabled(false);
    addSubview(_backgroundImage);
}

void BCTabBar::setTabs(std::vector<std::shared_ptr<BCTab>> tabs)
{
    for (const auto& old : _tabs)
        old->removeFromSuperview();
    _tabs = std::move(tabs);
    for (const auto& tab : _tabs) {
        // The bar owns its tabs and each tab keeps this action, so a strong pointer to the bar
        // would form a cycle.
        std::weak_ptr<BCTabBar> weakBar = self<BCTabBar>();
        // A tab handed in a second time would otherwise keep its earlier action and report each
        // touch twice.
        tab->removeAllTargets();
        tab->addAction(
            [weakBar](Control& sender) {
                if (auto bar = weakBar.lock())
                    bar->tabSelected(static_cast<BCTab&>(sender));
            },
            ControlEventTouchDown);
        addSubview(tab);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

std::shared_ptr<BCTab> BCTabBar::tabAtIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(_tabs.size()))
        return nullptr;
    return _tabs[static_cast<std::size_t>(index)];
}

void BCTabBar::tabSelected(BCTab& tab)
{
    for (std::size_t index = 0; index < _tabs.size(); ++index)
        if (_tabs[index].get() == &tab) {
            if (auto delegate = _delegate.lock())
                delegate->didSelectTabAtIndex(*this, static_cast<int>(index));
            return;
        }
}

void BCTabBar::setSelectedTab(const std::shared_ptr<BCTab>& tab, bool)
{
    // The highlight moves at once: nothing of it is animated.
    _selectedTab = tab;
    // A null tab, or one that is not in the bar, leaves every tab unselected.
    for (const auto& each : _tabs)
        each->setSelected(each == tab);
}

void BCTabBar::layoutSubviews()
{
    Rect b = bounds();
    _backgroundImage->setFrame(b);
    if (_tabs.empty())
        return;
    // Four tabs on a bar 320 wide get 80 each, and the last starts at 240.
    double width = b.width() / static_cast<double>(_tabs.size());
    for (std::size_t index = 0; index < _tabs.size(); ++index)
        _tabs[index]->setFrame({ width * static_cast<double>(index), 0, width, b.height() });
}

} // namespace veltrane
