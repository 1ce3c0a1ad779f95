/*
 * Keeps a stack of controllers and shows the top one's view in a container, under a navigation bar
 * fed by the top two controllers' items. Push, pop and setViewControllers first end any running
 * transition, then change the stack, then hand the old and new top to transition. That sends the
 * "will" calls, puts the new view in and stores the rest of the work in _finishTransition, which
 * completeTransition runs at once or when the timer fires. Until the container's view is loaded
 * only the stack changes, and loadView catches up later.
 */
#include "Kit/NavigationController.h"

#include "Kit/Screen.h"
#include "Kit/Window.h"
#include "Platform/RunLoop.h"

namespace veltrane::kit {

NavigationController::NavigationController() = default;

// A null root leaves the stack empty.
NavigationController::NavigationController(std::shared_ptr<ViewController> root)
{
    if (root) {
        root->setParentViewController(this);
        _stack.push_back(std::move(root));
    }
}

// Controllers can outlive the stack through other owners, so their raw parent pointer is cleared,
// unless they have been given another parent since.
NavigationController::~NavigationController()
{
    _transitionTimer.cancel();
    for (auto& c : _stack)
        if (c->parentViewController() == this)
            c->setParentViewController(nullptr);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const
{
    return _stack.empty() ? nullptr : _stack.back();
}

// Looks one level deep: a modal presented by the modal itself is not followed.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    auto top = topViewController();
    if (top && top->modalViewController())
        return top->modalViewController();
    return top;
}

// Created on first call and then kept, so the bar can be set up before the view loads. That first
// call must come once a shared_ptr owns the controller, or the back action's weak handle stays
// empty. The pop is a virtual call, so a subclass's override receives back taps too.
std::shared_ptr<NavigationBar> NavigationController::navigationBar()
{
    if (!_bar) {
        _bar = std::make_shared<NavigationBar>(Rect { 0, 0, Screen::main().bounds().width(), NavigationBar::height });
        ViewController* self = this;
        std::weak_ptr<ViewController> weak = weak_from_this();
        _bar->setBackAction([weak, self] {
            if (weak.lock())
                static_cast<NavigationController*>(self)->popViewControllerAnimated(true);
        });
    }
    return _bar;
}

// For a container of 320 by 460 this is {0, 44, 320, 416} with the bar and {0, 0, 320, 460}
// without. Before the view is loaded it is empty, so asking does not build the view.
Rect NavigationController::contentFrame() const
{
    if (!isViewLoaded())
        return {};
    Rect b = const_cast<NavigationController*>(this)->view()->bounds();
    double top = _barHidden ? 0 : NavigationBar::height;
    return { 0, top, b.width(), b.height() - top };
}

void NavigationController::loadView()
{
    auto root = std::make_shared<View>(Screen::main().applicationFrame());
    root->setAutoresizingMask(FlexibleSize);
    root->setBackgroundColor(Color::whiteColor());
    // Must come before the top view is placed, as contentFrame gives an empty rectangle until a
    // view is set.
    setView(root);
    auto bar = navigationBar();
    bar->setFrame({ 0, 0, root->bounds().width(), NavigationBar::height });
    bar->setHidden(_barHidden);
    root->addSubview(bar);
    if (auto top = topViewController()) {
        auto topView = top->view();
        topView->setFrame(contentFrame());
        topView->setAutoresizingMask(FlexibleSize);
        root->insertSubviewBelow(topView, bar.get());
    }
    updateBar();
}

// For a stack A, B, C the bar gets C as top and B as back. A lone root has no back item, and an
// empty stack passes two nulls, which blanks the title.
void NavigationController::updateBar()
{
    auto bar = navigationBar();
    std::shared_ptr<NavigationItem> top, back;
    if (!_stack.empty())
        top = _stack.back()->sharedNavigationItem();
    if (_stack.size() > 1)
        back = _stack[_stack.size() - 2]->sharedNavigationItem();
    bar->setItems(top, back);
}

// Lower controllers are left alone; transition sets their frame when they return to the top.
void NavigationController::layoutContent()
{
    if (!isViewLoaded())
        return;
    if (auto top = topViewController(); top && top->isViewLoaded())
        top->view()->setFrame(contentFrame());
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    if (hidden == _barHidden)
        return;
    // Set before any layout, since contentFrame reads it to find the new content rectangle.
    _barHidden = hidden;
    bool animate = animated && isViewLoaded() && view()->window() && _bar;
    if (!animate) {
        if (_bar) {
            _bar->setHidden(hidden);
            // Puts the bar back at the top edge even when hidden, which also undoes the offset of
            // a slide begun earlier.
            _bar->setFrame({ 0, 0, _bar->frame().width(), NavigationBar::height });
        }
        layoutContent();
        return;
    }
    // The bar slides off the top (or in from it) while the content takes (or gives back) its room.
    Rect shown { 0, 0, _bar->frame().width(), NavigationBar::height };
    // For a bar 320 wide this is {0, -44, 320, 44}, just off the top edge.
    Rect above = shown.offsetBy(0, -NavigationBar::height);
    if (!hidden) {
        _bar->setHidden(false);
        // Without animation, so that the slide in starts from above the edge.
        Animation::performWithoutAnimation([&] { _bar->setFrame(above); });
    }
    std::weak_ptr<View> weakBar = _bar;
    Animation::animate(
        barTransitionDuration,
        [&] {
            _bar->setFrame(hidden ? above : shown);
            layoutContent();
        },
        [weakBar, hidden, shown](bool) {
            // Parked where it belongs, hidden, once off screen (unless shown again meanwhile).
            auto bar = weakBar.lock();
            if (bar && hidden && bar->frame().y() < 0) {
                bar->setHidden(true);
                Animation::performWithoutAnimation([&] { bar->setFrame(shown); });
            }
        });
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    if (!controller)
        return;
    for (auto& c : _stack)
        if (c == controller)
            return; // already on the stack
    // Finishes the earlier transition while the stack still matches it; the old top is read
    // afterwards, because callbacks run by the finish may change the stack.
    completeTransition();
    auto from = topViewController();
    controller->setParentViewController(this);
    _stack.push_back(controller);
    transition(from, controller, animated, true, {});
}

// The root is never popped: with fewer than two controllers this returns null and changes nothing.
std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated)
{
    if (_stack.size() < 2)
        return nullptr;
    completeTransition();
    auto popped = _stack.back();
    _stack.pop_back();
    // The popped controller is both the one moved away from and the one released, so its parent is
    // cleared when the transition ends.
    transition(popped, _stack.back(), animated, false, { popped });
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (_stack.size() < 2)
        return {};
    return popToViewController(_stack.front().get(), animated);
}

// From A, B, C, D, popping to B returns C and D in stack order, and the transition runs from D to
// B. A controller that is not on the stack, or is already on top, gives an empty result.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const ViewController* controller, bool animated)
{
    auto found = std::find_if(_stack.begin(), _stack.end(), [&](auto& c) { return c.get() == controller; });
    if (found == _stack.end() || found + 1 == _stack.end())
        return {};
    completeTransition();
    std::vector<std::shared_ptr<ViewController>> popped(found + 1, _stack.end());
    auto from = _stack.back();
    _stack.erase(found + 1, _stack.end());
    transition(from, _stack.back(), animated, false, popped);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    completeTransition();
    auto from = topViewController();
    std::vector<std::shared_ptr<ViewController>> released;
    // Gathered before the list is moved into the stack. Going from A, B to A, C releases B and
    // moves from B to C with a forward slide. Entries must not be null, as the loops call into
    // each one.
    for (auto& old : _stack)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end())
            released.push_back(old);
    _stack = std::move(controllers);
    for (auto& c : _stack)
        c->setParentViewController(this);
    auto to = topViewController();
    if (from == to) {
        updateBar();
        return;
    }
    transition(from, to, animated, true, released);
}

void NavigationController::transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
    bool animated, bool forward, std::vector<std::shared_ptr<ViewController>> released)
{
    if (!isViewLoaded()) {
        // Not built yet: the stack alone changes; the views come with loadView.
        for (auto& r : released)
            if (r->parentViewController() == this)
                r->setParentViewController(nullptr);
        return;
    }
    // Off screen, no appearance calls are sent from here; the container's own viewWillAppear and
    // viewDidAppear pass them to the top controller later.
    bool onScreen = isAppearing() && view()->window() != nullptr;
    bool animate = animated && onScreen;
    auto container = view();
    // Asking for the view loads it, ahead of the appearance calls, and the frame is set before
    // viewWillAppear so the controller sees its final size there.
    std::shared_ptr<View> toView = to ? to->view() : nullptr;
    if (onScreen && from)
        from->viewWillDisappear(animate);
    if (toView) {
        toView->setFrame(contentFrame());
        toView->setAutoresizingMask(FlexibleSize);
    }
    if (onScreen && to)
        to->viewWillAppear(animate);
    if (auto d = _delegate.lock(); d && to)
        d->willShowViewController(*this, *to, animate);
    if (toView)
        container->insertSubviewBelow(toView, navigationBar().get());
    updateBar();
    if (animate && toView) {
        // Pushes slide in from the right, pops from the left; the renderer draws the record.
        Rect end = toView->frame();
        // With a width of 320 a push starts at x = 320 and a pop at x = -320; both end at the
        // content frame.
        double start = forward ? end.width() : -end.width();
        Animation::performWithoutAnimation([&] { toView->setFrame(end.offsetBy(start, 0)); });
        Animation::animate(transitionDuration, [&] { toView->setFrame(end); });
    }
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // Holds both controllers and the released ones until it has run, so a popped controller
    // survives its own transition. The stack itself is held weakly, because the closure is stored
    // in it and a strong handle would keep it alive.
    _finishTransition = [weakSelf, this, from, to, animate, onScreen, released] {
        if (weakSelf.expired())
            return;
        // Checks that the view is loaded before asking for it, and removes it only if it still
        // sits in this container.
        if (from && from != to && from->isViewLoaded() && from->view()->superview() == view().get())
            from->view()->removeFromSuperview();
        if (onScreen && from)
            from->viewDidDisappear(animate);
        if (onScreen && to)
            to->viewDidAppear(animate);
        // A released controller may have gained a new parent during the animation, and that one is
        // kept.
        for (auto& r : released)
            if (r->parentViewController() == this)
                r->setParentViewController(nullptr);
        if (auto d = _delegate.lock(); d && to)
            d->didShowViewController(*this, *to, animate);
    };
    if (animate) {
        _transitionTimer = RunLoop::main().schedule(transitionDuration, [weakSelf] {
            if (auto self = std::static_pointer_cast<NavigationController>(weakSelf.lock()))
                self->completeTransition();
        });
    } else {
        completeTransition();
    }
}

void NavigationController::completeTransition()
{
    _transitionTimer.cancel();
    // The closure is taken out and the field cleared before it runs, so a callback that pushes or
    // pops finds no pending finish, and the one it stores is not wiped on return. With nothing
    // pending, only the timer is cancelled.
    if (auto finish = std::move(_finishTransition)) {
        _finishTransition = nullptr;
        finish();
    }
}

void NavigationController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (auto top = topViewController())
        top->viewWillAppear(animated);
}

void NavigationController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (auto top = topViewController())
        top->viewDidAppear(animated);
}

// The stack changes before the views do, so during a transition the top is already the incoming
// controller.
void NavigationController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (auto top = topViewController())
        top->viewWillDisappear(animated);
}

void NavigationController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    if (auto top = topViewController())
        top->viewDidDisappear(animated);
}

// Goes to the whole stack, as covered controllers may hold memory too.
void NavigationController::didReceiveMemoryWarning()
{
    ViewController::didReceiveMemoryWarning();
    for (auto& c : _stack)
        c->didReceiveMemoryWarning();
}

} // namespace veltrane::kit
