/*
 * Loads a controller's view on first use, links parent, child and modal controllers, and passes a
 * parent's appearance changes on to the children it shows. An appearance call records the new
 * state, then goes through forEachShownChild to the deliver functions, which drop repeats by
 * comparing with what the child last received. Showing and hiding a child use the same functions,
 * so both paths share one record.
 */
#include "Kit/ViewController.h"

#include "Kit/LayoutLoader.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Kit/Window.h"
#include "Platform/RunLoop.h"

#include <algorithm>

namespace veltrane::kit {

ViewController::ViewController() = default;

// Children, the modal and the view may be held elsewhere and outlive this controller, so raw
// pointers that still lead back here are cleared.
ViewController::~ViewController()
{
    if (_view && _view->viewController() == this)
        _view->setViewController(nullptr);
    if (_modal && _modal->_presenting == this)
        _modal->_presenting = nullptr;
    for (auto& child : _children)
        if (child->_parent == this) {
            child->_parent = nullptr;
            child->_shownByParent = false;
        }
}

// _loadingView stops recursion: a loadView that asks for view() gets the current value, possibly
// null, instead of a second load. A view given to setView beforehand skips both loadView and
// viewDidLoad.
std::shared_ptr<View> ViewController::view()
{
    if (!_view && !_loadingView) {
        _loadingView = true;
        loadView();
        _loadingView = false;
        if (!_view)
            setView(std::make_shared<View>(Screen::main().applicationFrame()));
        viewDidLoad();
    }
    return _view;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    // Another controller may have taken the old view over; its back pointer is then left alone.
    if (_view && _view->viewController() == this)
        _view->setViewController(nullptr);
    _view = std::move(view);
    if (_view)
        _view->setViewController(this);
}

void ViewController::loadView()
{
    if (!_layoutName.empty()) {
        if (auto loaded = LayoutLoader::load(_layoutName, this)) {
            setView(loaded);
            return;
        }
    }
    auto plain = std::make_shared<View>(Screen::main().applicationFrame());
    plain->setAutoresizingMask(FlexibleSize);
    plain->setBackgroundColor(Color::whiteColor());
    setView(plain);
}

void ViewController::viewWillAppear(bool animated)
{
    // The state changes before the children are told, so a child shown from one of their callbacks
    // finds isAppearing() true and gets its call at once.
    _appearance = Appearance::Appearing;
    forEachShownChild(&ViewController::deliverWillAppear, animated);
}

void ViewController::viewDidAppear(bool animated)
{
    _appearance = Appearance::Appeared;
    forEachShownChild(&ViewController::deliverDidAppear, animated);
}

void ViewController::viewWillDisappear(bool animated)
{
    _appearance = Appearance::Disappearing;
    forEachShownChild(&ViewController::deliverWillDisappear, animated);
}

void ViewController::viewDidDisappear(bool animated)
{
    _appearance = Appearance::Disappeared;
    forEachShownChild(&ViewController::deliverDidDisappear, animated);
}

void ViewController::didReceiveMemoryWarning()
{
    auto children = _children;
    for (auto& child : children)
        child->didReceiveMemoryWarning();
}

template <class Deliver> void ViewController::forEachShownChild(Deliver deliver, bool animated)
{
    // A copy: an appearance call may add or remove children.
    auto children = _children;
    // Tested anew for each child, because an earlier callback can hide or remove a later one; the
    // copied pointers keep that one alive.
    for (auto& child : children)
        if (child->_parent == this && child->_shownByParent)
            deliver(*child, animated);
}

// _delivered is written before the virtual call, so a nested delivery returns early. If the
// parent's viewWillAppear runs twice, the second finds Appearing and stops; a child at
// Disappearing does get the call.
void ViewController::deliverWillAppear(ViewController& child, bool animated)
{
    if (child._delivered == Appearance::Appearing || child._delivered == Appearance::Appeared)
        return;
    child._delivered = Appearance::Appearing;
    child.viewWillAppear(animated);
}

void ViewController::deliverDidAppear(ViewController& child, bool animated)
{
    if (child._delivered == Appearance::Appeared)
        return;
    if (child._delivered != Appearance::Appearing)
        deliverWillAppear(child, animated);
    child._delivered = Appearance::Appeared;
    child.viewDidAppear(animated);
}

void ViewController::deliverWillDisappear(ViewController& child, bool animated)
{
    if (child._delivered == Appearance::Disappearing || child._delivered == Appearance::Disappeared)
        return;
    child._delivered = Appearance::Disappearing;
    child.viewWillDisappear(animated);
}

void ViewController::deliverDidDisappear(ViewController& child, bool animated)
{
    if (child._delivered == Appearance::Disappeared)
        return;
    if (child._delivered != Appearance::Disappearing)
        deliverWillDisappear(child, animated);
    child._delivered = Appearance::Disappeared;
    child.viewDidDisappear(animated);
}

void ViewController::addChildViewController(std::shared_ptr<ViewController> child)
{
    if (!child || child.get() == this || child->_parent == this)
        return;
    if (child->_parent)
        child->removeFromParentViewController();
    child->_parent = this;
    _children.push_back(std::move(child));
}

void ViewController::removeFromParentViewController()
{
    ViewController* parent = _parent;
    if (!parent)
        return;
    // The parent's list may hold the last reference; this one keeps the object alive to the end
    // and is the value erased below.
    auto keepAlive = shared_from_this();
    // Must run before _parent is cleared, since hideChildViewController ignores a controller with
    // another parent.
    parent->hideChildViewController(*this);
    auto& siblings = parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keepAlive), siblings.end());
    _parent = nullptr;
}

void ViewController::showChildViewController(ViewController& child, View& container, std::optional<Rect> frame)
{
    if (child._parent != this)
        addChildViewController(child.shared_from_this());
    if (child._shownByParent)
        return;
    auto view = child.view();
    if (frame) {
        view->setFrame(*frame);
    } else {
        view->setFrame(container.bounds());
        view->setAutoresizingMask(FlexibleSize);
    }
    // Will-appear comes before the view enters the container, did-appear after. With the parent at
    // Appearing, only the first is sent here; the parent's viewDidAppear later brings the second,
    // because this flag is set.
    child._shownByParent = true;
    if (isAppearing())
        deliverWillAppear(child, false);
    container.addSubview(view);
    if (_appearance == Appearance::Appeared)
        deliverDidAppear(child, false);
}

void ViewController::hideChildViewController(ViewController& child)
{
    if (child._parent != this || !child._shownByParent)
        return;
    // A child that last got viewDidDisappear, or has had no calls yet, is hidden silently.
    bool onScreen = child._delivered != Appearance::Disappeared;
    if (onScreen)
        deliverWillDisappear(child, false);
    if (child.isViewLoaded())
        child._view->removeFromSuperview();
    child._shownByParent = false;
    if (onScreen)
        deliverDidDisappear(child, false);
}

bool ViewController::isChildViewControllerShown(const ViewController& child) const
{
    return child._parent == this && child._shownByParent;
}

void ViewController::setTitle(std::string title)
{
    _title = title;
    _navigationItem->setTitle(std::move(title));
}

NavigationController* ViewController::navigationController() const
{
    // Starts at the parent, so a navigation controller asking for its own gets an enclosing one or
    // null.
    for (ViewController* p = _parent; p; p = p->_parent)
        if (auto* nav = dynamic_cast<NavigationController*>(p))
            return nav;
    return nullptr;
}

void ViewController::presentModalViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    if (!controller || _modal)
        return;
    // isViewLoaded() comes first so that presenting does not load this controller's view. Without
    // any window, no appearance calls are sent.
    Window* window = isViewLoaded() && _view->window() ? _view->window() : Window::keyWindow();
    _modal = controller;
    controller->_presenting = this;
    auto modalView = controller->view();
    modalView->setFrame(window ? Screen::main().applicationFrame() : modalView->frame());
    modalView->setAutoresizingMask(FlexibleSize);
    bool onScreen = window != nullptr;
    if (onScreen)
        viewWillDisappear(animated);
    if (onScreen)
        controller->viewWillAppear(animated);
    if (window) {
        window->addSubview(modalView);
        if (animated) {
            // Slides up from the bottom of the screen.
            Rect end = modalView->frame();
            // A frame at y 20 with height 460 is put at y 480, then slides back to 20.
            Animation::performWithoutAnimation([&] { modalView->setFrame(end.offsetBy(0, end.height())); });
            Animation::animate(modalTransitionDuration, [&] { modalView->setFrame(end); });
        }
    }
    // The presenter is held weakly, so waiting does not prolong its life; the modal is held until
    // its viewDidAppear has run.
    auto finish = [weakSelf = weak_from_this(), controller, animated, onScreen] {
        if (!onScreen)
            return;
        if (auto self = weakSelf.lock())
            self->viewDidDisappear(animated);
        controller->viewDidAppear(animated);
    };
    if (animated && onScreen)
        _modalTransition = RunLoop::main().schedule(modalTransitionDuration, finish);
    else
        finish();
}

void ViewController::dismissModalViewControllerAnimated(bool animated)
{
    // A presented controller with no modal of its own hands the request to its presenter, so it
    // can dismiss itself.
    if (!_modal) {
        if (_presenting)
            _presenting->dismissModalViewControllerAnimated(animated);
        return;
    }
    // Moving empties _modal, so a nested call cannot take the same modal again.
    auto modal = std::move(_modal);
    _modalTransition.cancel();
    bool onScreen = modal->isViewLoaded() && modal->_view->window();
    if (onScreen) {
        modal->viewWillDisappear(animated);
        viewWillAppear(animated);
    }
    // The strong reference keeps the modal alive through the slide out, now that _modal has let go
    // of it.
    auto finish = [weakSelf = weak_from_this(), modal, animated, onScreen] {
        if (modal->isViewLoaded())
            modal->_view->removeFromSuperview();
        modal->_presenting = nullptr;
        if (!onScreen)
            return;
        modal->viewDidDisappear(animated);
        if (auto self = weakSelf.lock())
            self->viewDidAppear(animated);
    };
    if (animated && onScreen) {
        auto modalView = modal->_view;
        Animation::animate(modalTransitionDuration,
            [&] { modalView->setFrame(modalView->frame().offsetBy(0, modalView->frame().height())); });
        _modalTransition = RunLoop::main().schedule(modalTransitionDuration, finish);
    } else {
        finish();
    }
}

} // namespace veltrane::kit
