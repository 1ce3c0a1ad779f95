#include "Kit/ViewController.h"

#include "Kit/LayoutLoader.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Kit/Window.h"
#include "Platform/RunLoop.h"

namespace veltrane::kit {

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    if (_view && _view->viewController() == this)
        _view->setViewController(nullptr);
    if (_modal && _modal->_presenting == this)
        _modal->_presenting = nullptr;
}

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

void ViewController::viewWillAppear(bool)
{
    _appearance = Appearance::Appearing;
}

void ViewController::viewDidAppear(bool)
{
    _appearance = Appearance::Appeared;
}

void ViewController::viewWillDisappear(bool)
{
    _appearance = Appearance::Disappearing;
}

void ViewController::viewDidDisappear(bool)
{
    _appearance = Appearance::Disappeared;
}

void ViewController::setTitle(std::string title)
{
    _title = title;
    _navigationItem->setTitle(std::move(title));
}

NavigationController* ViewController::navigationController() const
{
    for (ViewController* p = _parent; p; p = p->_parent)
        if (auto* nav = dynamic_cast<NavigationController*>(p))
            return nav;
    return nullptr;
}

void ViewController::presentModalViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    if (!controller || _modal)
        return;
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
            Animation::performWithoutAnimation([&] { modalView->setFrame(end.offsetBy(0, end.height())); });
            Animation::animate(modalTransitionDuration, [&] { modalView->setFrame(end); });
        }
    }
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
    if (!_modal) {
        if (_presenting)
            _presenting->dismissModalViewControllerAnimated(animated);
        return;
    }
    auto modal = std::move(_modal);
    _modalTransition.cancel();
    bool onScreen = modal->isViewLoaded() && modal->_view->window();
    if (onScreen) {
        modal->viewWillDisappear(animated);
        viewWillAppear(animated);
    }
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
