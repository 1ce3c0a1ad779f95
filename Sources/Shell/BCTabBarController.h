#pragma once

#include "Kit/ViewController.h"
#include "Platform/LocationManager.h"
#include "Shell/BCTabBar.h"
#include "Shell/BCTabBarDelegate.h"
#include "Shell/BCTabBarView.h"
#include "Shell/MoreView.h"

#include <memory>
#include <string>
#include <vector>

namespace veltrane {

class CustomNavigationController;

// The root of the interface: a bar of five tabs under the content of one navigation stack at a
// time. Tabs 0-3 are the four areas; the fifth, "更多", opens an overlay menu whose entries (Dravix,
// About, Settings) then occupy a fifth stack, one at a time. The shell also shows the first-run
// introduction, keeps the location manager that triggers the carrier report, and starts the first
// notification and carrier requests when its view is built. Make it with `make`.
class BCTabBarController : public kit::ViewController, public BCTabBarDelegate, public LocationManagerDelegate {
public:
    static constexpr int areaCount = 4;
    static constexpr int moreIndex = 4;
    static constexpr double locationDistanceFilter = 5000;
    static constexpr const char* moreIconName = "More";
    static constexpr const char* moreTitle = "更多";
    static constexpr const char* highlightImageName = "TabSelectedMask.png";

    // Builds the four area stacks, selects the first and starts the location manager.
    static std::shared_ptr<BCTabBarController> make();
    BCTabBarController();
    ~BCTabBarController() override;

    const std::vector<std::shared_ptr<kit::ViewController>>& viewControllers() const { return _viewControllers; }
    void setViewControllers(std::vector<std::shared_ptr<kit::ViewController>> controllers);
    std::shared_ptr<kit::ViewController> selectedViewController() const { return _selectedViewController; }
    void setSelectedViewController(const std::shared_ptr<kit::ViewController>& controller);
    int selectedIndex() const;
    void setSelectedIndex(int index);
    // The selected stack as the navigation stack it is.
    std::shared_ptr<CustomNavigationController> selectedNavigationController() const;

    std::shared_ptr<BCTabBar> tabBar() const { return _tabBar; }
    std::shared_ptr<BCTabBarView> tabBarView() const { return _tabBarView; }
    const std::string& tabHighlightImg() const { return _tabHighlightImg; }
    bool isMoreViewShown() const { return _moreView && !_moreView->isHidden(); }
    const std::shared_ptr<LocationManager>& locationManager() const { return _locationManager; }

    void loadView() override;
    void loadTabs();
    void didSelectTabAtIndex(BCTabBar& tabBar, int index) override;
    void showMoreView(bool show);
    void onMoreViewTapped();
    void onAbout();
    void onAPN();
    void onSetting();
    void setTabBarHidden(bool hidden, bool animated);

    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation orientation) const override;
    void didReceiveMemoryWarning() override;

    void didUpdateToLocation(
        LocationManager& manager, const Location& newLocation, const std::optional<Location>& oldLocation) override;

private:
    void startLocationManager();
    void selectOrReset(int index);
    void markSelectedTab(bool animated);
    void showMoreEntry(std::shared_ptr<CustomNavigationController> stack);
    void showIntroductionUnlessDone();
    void showSelectedStack();

    std::vector<std::shared_ptr<kit::ViewController>> _viewControllers;
    std::shared_ptr<kit::ViewController> _selectedViewController;
    std::shared_ptr<BCTabBar> _tabBar;
    std::shared_ptr<BCTabBarView> _tabBarView;
    std::string _tabHighlightImg;
    std::shared_ptr<MoreView> _moreView;
    std::shared_ptr<LocationManager> _locationManager;
    bool _visible = false;
};

} // namespace veltrane
