#pragma once

#include "Kit/NavigationItem.h"
#include "Kit/View.h"
#include "Platform/Timer.h"

#include <functional>
#include <memory>
#include <string>

namespace veltrane::kit {

class Control;
class NavigationController;

enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// Owns one screen's view, made lazily: the first call to view() runs loadView and then viewDidLoad.
// Containers (navigation stacks, the tab shell, the window) deliver the appearance calls. A
// controller that no container or owner holds any more is destroyed with its view.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, loaded on first use.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return _view != nullptr; }
    void setView(std::shared_ptr<View> view);

    // Builds the view. The default loads the layout named by layoutName() from the layout resources
    // when there is one, else makes a plain view of the application frame.
    virtual void loadView();
    virtual void viewDidLoad() { }
    // The name of this screen's layout resource (Resources/Layouts/<name>.plist); empty for none.
    const std::string& layoutName() const { return _layoutName; }
    void setLayoutName(std::string name) { _layoutName = std::move(name); }

    // Appearance, delivered by the container. Overrides call the base first.
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    bool isAppearing() const { return _appearance == Appearance::Appearing || _appearance == Appearance::Appeared; }
    bool isVisible() const { return _appearance == Appearance::Appeared; }

    virtual void didReceiveMemoryWarning() { }
    // The name of the tab icon a container shows for this screen; empty for none.
    virtual std::string iconImageName() const { return {}; }
    // Screens of this app are portrait only.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
    {
        return orientation == InterfaceOrientation::Portrait;
    }

    const std::string& title() const { return _title; }
    // Also the navigation item's title, as on the platform.
    virtual void setTitle(std::string title);
    NavigationItem& navigationItem() { return *_navigationItem; }
    std::shared_ptr<NavigationItem> sharedNavigationItem() const { return _navigationItem; }
    bool hidesBottomBarWhenPushed() const { return _hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool hides) { _hidesBottomBarWhenPushed = hides; }

    // The container this controller is in (a navigation stack, the tab shell), not owned.
    ViewController* parentViewController() const { return _parent; }
    void setParentViewController(ViewController* parent) { _parent = parent; }
    // The nearest navigation stack holding this controller.
    NavigationController* navigationController() const;

    // Modal presentation over the whole window. The presenter owns the presented controller until
    // it is dismissed.
    void presentModalViewController(std::shared_ptr<ViewController> controller, bool animated);
    void dismissModalViewControllerAnimated(bool animated);
    std::shared_ptr<ViewController> modalViewController() const { return _modal; }
    ViewController* presentingViewController() const { return _presenting; }

    template <class T> std::shared_ptr<T> self() { return std::dynamic_pointer_cast<T>(shared_from_this()); }
    // An action for controls and layouts that calls `action` on this controller while it lives.
    template <class T> std::function<void(Control&)> weakAction(void (T::*action)())
    {
        std::weak_ptr<ViewController> weak = weak_from_this();
        return [weak, action](Control&) {
            if (auto strong = std::dynamic_pointer_cast<T>(weak.lock()))
                ((*strong).*action)();
        };
    }

    static constexpr double modalTransitionDuration = 0.3;

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    std::shared_ptr<View> _view;
    std::string _title;
    std::string _layoutName;
    std::shared_ptr<NavigationItem> _navigationItem = std::make_shared<NavigationItem>();
    bool _hidesBottomBarWhenPushed = false;
    ViewController* _parent = nullptr;
    std::shared_ptr<ViewController> _modal;
    ViewController* _presenting = nullptr;
    Appearance _appearance = Appearance::Disappeared;
    Timer _modalTransition;
    bool _loadingView = false;
};

} // namespace veltrane::kit
