/*
 * Routes a host's touches and keys into one view tree and keeps that tree's focus, visibility,
 * layout requests and damage. A touch is hit-tested once when it begins, and the view found is
 * held until it ends. Moves go to that view until a scroll view above it captures the drag, which
 * then receives the rest. Typed text takes another path, through the first responder, and has an
 * effect only when that is a text input. The key window is one pointer shared by all windows.
 */
#include "Kit/Window.h"

#include "Kit/Screen.h"
#include "Kit/ScrollView.h"
#include "Kit/TextInput.h"
#include "Kit/ViewController.h"
#include "Platform/RunLoop.h"

#include <cmath>

namespace veltrane::kit {

namespace {
    // Returned by reference so that callers can both read and assign it. It does not own the
    // window, which is why the destructor has to clear it.
    Window*& currentKeyWindow()
    {
        static Window* window = nullptr;
        return window;
    }
} // namespace

Window::Window()
    : Window(Screen::main().bounds())
{
}

Window::Window(Rect frame)
    : View(frame)
{
    setBackgroundColor(Color::blackColor());
    _damage.addAll();
}

DamageRegion Window::takeDamage()
{
    // Measured before _damage is moved out, so that what these views report can still join this
    // batch. Views that have died, changed window or lost their superview are skipped.
    for (const auto& edited : _damageLater)
        if (auto view = edited.lock(); view && view->window() == this && view->_superview)
            view->_superview->reportDamage(view->extentInSuperview());
    _damageLater.clear();
    DamageRegion taken = std::move(_damage);
    // A moved-from region has no promised content, so it is cleared to start the next batch empty.
    _damage.clear();
    return taken;
}

Window::~Window()
{
    if (currentKeyWindow() == this)
        currentKeyWindow() = nullptr;
}

Window* Window::keyWindow()
{
    return currentKeyWindow();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    if (controller == _rootViewController)
        return;
    // Moving it out leaves no root controller set while the old one gets its disappear calls.
    auto old = std::move(_rootViewController);
    if (old && old->isViewLoaded()) {
        if (_visible)
            old->viewWillDisappear(false);
        old->view()->removeFromSuperview();
        if (_visible)
            old->viewDidDisappear(false);
    }
    _rootViewController = std::move(controller);
    if (!_rootViewController)
        return;
    auto view = _rootViewController->view();
    if (view->frame().isEmpty())
        view->setFrame(Screen::main().applicationFrame());
    if (_visible)
        _rootViewController->viewWillAppear(false);
    insertSubview(view, 0);
    if (_visible)
        _rootViewController->viewDidAppear(false);
}

// The appear calls run here for a controller set while the window was hidden, since
// setRootViewController skips them then. Calling this again only changes the key window.
void Window::makeKeyAndVisible()
{
    currentKeyWindow() = this;
    if (_visible)
        return;
    _visible = true;
    if (_rootViewController) {
        _rootViewController->viewWillAppear(false);
        _rootViewController->viewDidAppear(false);
    }
    layoutIfNeeded();
}

bool Window::makeFirstResponder(View* responder)
{
    // The weak handle decides whether the raw pointer may be used; a responder that has died
    // counts as none.
    View* current = _firstResponderHandle.expired() ? nullptr : _firstResponder;
    if (current == responder)
        return true;
    // Cleared before the old input is told, so that it no longer finds itself as first responder.
    _firstResponder = nullptr;
    _firstResponderHandle.reset();
    if (current)
        if (auto* input = dynamic_cast<TextInput*>(current))
            input->didResignFocus();
    if (!responder)
        return true;
    _firstResponder = responder;
    _firstResponderHandle = responder->weak_from_this();
    if (auto* input = dynamic_cast<TextInput*>(responder))
        input->didTakeFocus();
    return true;
}

void Window::willRemoveSubview(View* subview)
{
    if (_firstResponder && !_firstResponderHandle.expired() && _firstResponder->isDescendantOf(subview))
        makeFirstResponder(nullptr);
}

void Window::scheduleLayout()
{
    if (_layoutScheduled)
        return;
    // Empty when no shared_ptr owns the window. Returning before the flag is set lets a later
    // request still post.
    auto weak = weak_from_this();
    if (weak.expired())
        return;
    _layoutScheduled = true;
    RunLoop::main().post([weak] {
        if (auto self = std::static_pointer_cast<Window>(weak.lock())) {
            // Reset before the layout, so that a request made during it posts another pass instead
            // of being lost.
            self->_layoutScheduled = false;
            self->layoutIfNeeded();
        }
    });
}

void Window::sendTouch(TouchPhase phase, Point location, double timestamp)
{
    switch (phase) {
    case TouchPhase::Began:
        beginTouch(location, timestamp);
        break;
    case TouchPhase::Moved:
        moveTouch(location, timestamp);
        break;
    case TouchPhase::Ended:
        finishTouch(location, timestamp, false);
        break;
    case TouchPhase::Cancelled:
        finishTouch(location, timestamp, true);
        break;
    }
}

void Window::beginTouch(Point location, double timestamp)
{
    // A second Began without an end cancels the first touch at its last known place, so its
    // receiver still gets a closing call.
    if (_touchActive)
        finishTouch(_touch.locationInWindow, timestamp, true);
    // Pending layout runs first so that the hit test sees current frames.
    layoutIfNeeded();
    auto hit = hitTest(location);
    if (!hit)
        return;
    _touchActive = true;
    _touch = Touch { TouchPhase::Began, location, location, location, timestamp, timestamp, 1, hit, this };
    _touchedView = hit;
    _capturingScrollView.reset();
    // A finger landing on a moving list stops it, and the list takes the touch.
    for (View* v = hit.get(); v; v = v->superview()) {
        auto* scroll = dynamic_cast<ScrollView*>(v);
        if (scroll && scroll->isMoving() && scroll->isScrollEnabled()) {
            scroll->stopMotion();
            _capturingScrollView = std::static_pointer_cast<ScrollView>(scroll->shared_from_this());
            scroll->beginDragging(_touch);
            return;
        }
    }
    hit->touchesBegan(_touch);
}

// Walks outwards from the touched view, so the innermost scroll view that accepts the drag wins.
ScrollView* Window::scrollViewToCapture(double dx, double dy) const
{
    for (View* v = _touchedView.get(); v; v = v->superview())
        if (auto* scroll = dynamic_cast<ScrollView*>(v); scroll && scroll->acceptsDrag(dx, dy))
            return scroll;
    return nullptr;
}

void Window::moveTouch(Point location, double timestamp)
{
    if (!_touchActive)
        return;
    _touch.previousLocationInWindow = _touch.locationInWindow;
    _touch.locationInWindow = location;
    _touch.timestamp = timestamp;
    _touch.phase = TouchPhase::Moved;
    if (auto scroll = _capturingScrollView.lock()) {
        scroll->continueDragging(_touch);
        return;
    }
    // Measured from where the touch began, so a slow drag made of tiny steps still adds up. A move
    // of 3 across and 4 down is 5 long and counts only if dragSlop is below 5.
    double dx = location.x - _touch.startLocationInWindow.x;
    double dy = location.y - _touch.startLocationInWindow.y;
    if (std::hypot(dx, dy) > ScrollPhysics::tuning().dragSlop) {
        if (ScrollView* scroll = scrollViewToCapture(dx, dy)) {
            // The list takes over: the view the finger began on loses the touch.
            Touch cancelled = _touch;
            cancelled.phase = TouchPhase::Cancelled;
            if (_touchedView)
                _touchedView->touchesCancelled(cancelled);
            _capturingScrollView = std::static_pointer_cast<ScrollView>(scroll->shared_from_this());
            scroll->beginDragging(_touch);
            return;
        }
    }
    if (_touchedView)
        _touchedView->touchesMoved(_touch);
}

void Window::finishTouch(Point location, double timestamp, bool cancelled)
{
    if (!_touchActive)
        return;
    // The touch is marked over before any view is called, so a nested finish returns at once. The
    // local pointer keeps the view alive through its last call.
    _touchActive = false;
    _touch.previousLocationInWindow = _touch.locationInWindow;
    _touch.locationInWindow = location;
    _touch.timestamp = timestamp;
    _touch.phase = cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
    auto touched = std::move(_touchedView);
    if (auto scroll = _capturingScrollView.lock()) {
        _capturingScrollView.reset();
        // The touched view gets nothing here: it was cancelled at capture, or never saw the touch
        // begin.
        scroll->endDragging(_touch);
        return;
    }
    if (!touched)
        return;
    if (cancelled)
        touched->touchesCancelled(_touch);
    else
        touched->touchesEnded(_touch);
}

void Window::sendText(const std::string& text)
{
    if (auto* input = dynamic_cast<TextInput*>(_firstResponderHandle.expired() ? nullptr : _firstResponder))
        input->insertText(text);
}

void Window::sendReturnKey()
{
    // With no live responder the cast yields null, just as it does for a view that is not a text
    // input, and the key is dropped.
    if (auto* input = dynamic_cast<TextInput*>(_firstResponderHandle.expired() ? nullptr : _firstResponder))
        input->returnKeyPressed();
}

void Window::sendBackspace()
{
    if (auto* input = dynamic_cast<TextInput*>(_firstResponderHandle.expired() ? nullptr : _firstResponder))
        input->deleteBackward();
}

} // namespace veltrane::kit
