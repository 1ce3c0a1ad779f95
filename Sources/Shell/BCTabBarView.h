#pragma once

#include "Kit/View.h"
#include "Shell/BCTabBar.h"

#include <memory>

namespace veltrane {

// The shell's root view: the selected stack's view fills it and the bar lies over its bottom 49
// points (screens leave room for the bar themselves). Hiding the bar fades it out over 0.4 seconds;
// showing it is immediate.
class BCTabBarView : public kit::View {
public:
    static constexpr double hideFadeSeconds = 0.4;

    explicit BCTabBarView(kit::Rect frame);
    const char* className() const override { return "BCTabBarView"; }

    std::shared_ptr<BCTabBar> tabBar() const { return _tabBar; }
    void setTabBar(std::shared_ptr<BCTabBar> tabBar);
    std::shared_ptr<kit::View> contentView() const { return _contentView; }
    void setContentView(std::shared_ptr<kit::View> contentView);

    bool hiddenTabbar() const { return _hiddenTabbar; }
    void setHiddenTabbar(bool hidden);

    void layoutSubviews() override;
    void didMoveToWindow() override;

private:
    // The bar covers the window's bottom 49 points while it shows; overlays keep above it.
    void tellWindowWhatTheBarCovers();

    std::shared_ptr<BCTabBar> _tabBar;
    std::shared_ptr<kit::View> _contentView;
    bool _hiddenTabbar = false;
};

} // namespace veltrane
