#pragma once

#include "Kit/NavigationItem.h"
#include "Kit/View.h"
#include "Platform/Timer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

    // Passes the warning on to every child; overrides call the base.
    virtual void didReceiveMemoryWarning();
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

    // Child controllers: a screen made of other screens (tabs, segments, pages) owns them as
    // children and shows their views inside its own view. A shown child gets the appearance calls
    // with its parent's, each exactly once per change however often the parent's arrive; showing a
    // child while the parent is on screen makes it appear at once, hiding or removing it makes it
    // disappear. Memory warnings reach every child, shown or not.
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return _children; }
    // Takes ownership; the view is not loaded or shown yet. A child of another parent moves here.
    void addChildViewController(std::shared_ptr<ViewController> child);
    // Hides this controller's view if its parent shows it, then leaves the parent (which releases it).
    void removeFromParentViewController();
    // Puts the child's view into `container` (a view inside this controller's view), filling it
    // unless `frame` is given, and adds the child first when it is not one yet.
    void showChildViewController(ViewController& child, View& container, std::optional<Rect> frame = {});
    // Takes the child's view out of the tree; the child stays a child.
    void hideChildViewController(ViewController& child);
    bool isChildViewControllerShown(const ViewController& child) const;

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

    // Deliver one appearance call to a child unless the child already had it; a "did" without
    // its "will" sends the "will" first.
    static void deliverWillAppear(ViewController& child, bool animated);
    static void deliverDidAppear(ViewController& child, bool animated);
    static void deliverWillDisappear(ViewController& child, bool animated);
    static void deliverDidDisappear(ViewController& child, bool animated);
    template <class Deliver> void forEachShownChild(Deliver deliver, bool animated);

    std::shared_ptr<View> _view;
    std::string _title;
    std::string _layoutName;
    std::shared_ptr<NavigationItem> _navigationItem = std::make_shared<NavigationItem>();
    bool _hidesBottomBarWhenPushed = false;
    ViewController* _parent = nullptr;
    std::shared_ptr<ViewController> _modal;
    ViewController* _presenting = nullptr;
    Appearance _appearance = Appearance::Disappeared;
    std::vector<std::shared_ptr<ViewController>> _children;
    // What a parent last delivered to this child, and whether the parent shows its view.
    Appearance _delivered = Appearance::Disappeared;
    bool _shownByParent = false;
    Timer _modalTransition;
    bool _loadingView = false;
};

} // namespace veltrane::kit
