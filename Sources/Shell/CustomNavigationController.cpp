/*
 * Gives pushed screens a back arrow and keeps the shell's bar in step with the screen about to
 * show. pushViewController puts the arrow in before the base class pushes, and
 * willShowViewController passes the screen's flag on to the shell. The second part depends on
 * withRootViewController, which makes the stack its own delegate; the constructor alone doesn't.
 */
#include "Shell/CustomNavigationController.h"

#include "Kit/BarButtonItem.h"
#include "Kit/Button.h"
#include "Kit/Image.h"
#include "Kit/Window.h"
#include "Shell/BCTabBarController.h"

namespace veltrane {

using namespace kit;

std::shared_ptr<CustomNavigationController> CustomNavigationController::withRootViewController(
    std::shared_ptr<ViewController> root)
{
    auto stack = std::make_shared<CustomNavigationController>(std::move(root));
    stack->setDelegate(std::static_pointer_cast<NavigationControllerDelegate>(stack));
    return stack;
}

CustomNavigationController::CustomNavigationController(std::shared_ptr<ViewController> root)
    : NavigationController(std::move(root))
{
}

// The root screen's icon stands for the whole stack, and loadTabs puts it on the tab. An empty
// stack gives an empty name.
std::string CustomNavigationController::iconImageName() const
{
    const auto& stack = viewControllers();
    return stack.empty() ? std::string() : stack.front()->iconImageName();
}

void CustomNavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    Image arrow = Image::named(backIconName);
    // The first screen of a stack has nothing to go back to and gets no arrow. If the image is
    // empty, the left button is left as it was.
    if (controller && !viewControllers().empty() && !arrow.isEmpty()) {
        auto button = make<Button>(ButtonType::Custom, Rect { { 0, 0 }, arrow.size() });
        button->setImage(arrow);
        // The screen's navigation item holds the button and the button holds this action, so a
        // strong handle would keep the screen alive after it is popped.
        std::weak_ptr<ViewController> pushed = controller;
        button->addAction(
            [pushed](Control&) {
                if (auto screen = pushed.lock())
                    popSelf(*screen);
            },
            ControlEventTouchUpInside);
        controller->navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(button));
    }
    NavigationController::pushViewController(std::move(controller), animated);
}

void CustomNavigationController::willShowViewController(
    NavigationController&, ViewController& controller, bool animated)
{
    Window* window = Window::keyWindow();
    auto shell = window ? std::dynamic_pointer_cast<BCTabBarController>(window->rootViewController()) : nullptr;
    // Nothing happens when there is no key window or its root isn't the shell.
    if (shell)
        shell->setTabBarHidden(controller.hidesBottomBarWhenPushed(), animated);
}

// The stack is looked up at the moment of the tap; a screen that is in none by then is left alone.
void CustomNavigationController::popSelf(ViewController& controller)
{
    if (auto* stack = controller.navigationController())
        stack->popViewControllerAnimated(true);
}

} // namespace veltrane
