#pragma once

#include "Kit/NavigationBar.h"
#include "Kit/ViewController.h"
#include "Platform/Timer.h"

#include <functional>
#include <memory>
#include <vector>

namespace veltrane::kit {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController&, ViewController&, bool) { }
    virtual void didShowViewController(NavigationController&, ViewController&, bool) { }
};

// A stack of controllers under a navigation bar. The stack owns its controllers: one that is popped
// (or replaced) is released once its transition has ended.
//
// Appearance order of a push while the stack is on screen: the new controller's view loads, the old
// top gets viewWillDisappear, the new one viewWillAppear, the delegate willShow; when the transition
// ends the old top gets viewDidDisappear, the new one viewDidAppear, then the delegate didShow.
class NavigationController : public ViewController {
public:
    static constexpr double transitionDuration = 0.35;
    static constexpr double barTransitionDuration = 0.2;

    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> root);
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return _stack; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const;
    // The top controller, or what it presents modally.
    std::shared_ptr<ViewController> visibleViewController() const;

    virtual void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Returns the controller taken off; it lives on only as long as the caller keeps it.
    virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return _barHidden; }
    // Animated, the bar slides off the top (or back in) while the content follows.
    void setNavigationBarHidden(bool hidden, bool animated = false);

    std::weak_ptr<NavigationControllerDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { _delegate = std::move(delegate); }

    // Ends a running transition at once (a second push during an animation does this first).
    void completeTransition();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // The rectangle the top controller's view fills.
    Rect contentFrame() const;

private:
    void transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool animated,
        bool forward, std::vector<std::shared_ptr<ViewController>> released);
    void updateBar();
    void layoutContent();

    std::vector<std::shared_ptr<ViewController>> _stack;
    std::shared_ptr<NavigationBar> _bar;
    bool _barHidden = false;
    std::weak_ptr<NavigationControllerDelegate> _delegate;
    Timer _transitionTimer;
    std::function<void()> _finishTransition;
};

} // namespace veltrane::kit
