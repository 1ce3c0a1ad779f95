#pragma once

#include "Kit/ImageView.h"
#include "Kit/View.h"
#include "Shell/BCTab.h"
#include "Shell/BCTabBarDelegate.h"

#include <memory>
#include <vector>

namespace veltrane {

// The shell's bottom bar: the tabs side by side in equal widths over "TabbarBackground.png"
// stretched across it. A finger going down on a tab tells the delegate at once.
class BCTabBar : public kit::View {
public:
    static constexpr double height = 49;
    static constexpr const char* backgroundImageName = "TabbarBackground.png";

    explicit BCTabBar(kit::Rect frame);
    const char* className() const override { return "BCTabBar"; }

    const std::vector<std::shared_ptr<BCTab>>& tabs() const { return _tabs; }
    void setTabs(std::vector<std::shared_ptr<BCTab>> tabs);
    std::shared_ptr<BCTab> selectedTab() const { return _selectedTab.lock(); }
    void setSelectedTab(const std::shared_ptr<BCTab>& tab, bool animated);
    void setSelectedTab(const std::shared_ptr<BCTab>& tab) { setSelectedTab(tab, true); }
    // The tab at `index`, or nothing.
    std::shared_ptr<BCTab> tabAtIndex(int index) const;

    std::weak_ptr<BCTabBarDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<BCTabBarDelegate> delegate) { _delegate = std::move(delegate); }

    void tabSelected(BCTab& tab);
    void layoutSubviews() override;

private:
    std::shared_ptr<kit::ImageView> _backgroundImage;
    std::vector<std::shared_ptr<BCTab>> _tabs;
    std::weak_ptr<BCTab> _selectedTab;
    std::weak_ptr<BCTabBarDelegate> _delegate;
};

} // namespace veltrane
