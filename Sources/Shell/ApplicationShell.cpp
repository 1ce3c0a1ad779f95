/*
 * Connects the platform's application callbacks to the shared AppDelegate and gives that delegate
 * the means to act on the screen. At launch the process-wide makers go in first, then the hooks,
 * and only then is the delegate started, because it reaches the window, the activation screen and
 * push registration through those hooks. The window and the tab shell are empty until the delegate
 * calls back, so the steps that use them test for them first. Later platform events are handed on
 * to the delegate.
 */
#include "Shell/ApplicationShell.h"

#include "Apps/Screens/AppsViewController.h"
#include "Contacts/DirectoryFinder.h"
#include "Core/AppDelegate.h"
#include "Core/DataLoader.h"
#include "Core/TaskType.h"
#include "Engines/InstallEngines.h"
#include "Enrollment/EnrollmentCompletion.h"
#include "Enrollment/Screens/SNViewController.h"
#include "Kit/ProgressHUD.h"
#include "Kit/Screen.h"
#include "Notifications/Screens/MessageView.h"
#include "Notifications/Screens/NotificationListController.h"
#include "Platform/HttpClient.h"
#include "ScreenBase/BackgroundListener.h"
#include "ScreenBase/BaseController.h"
#include "Shell/CustomNavigationController.h"
#include "Shell/NavigationBarArtwork.h"
#include "Shell/ServerSwitchQuestion.h"
#include "Widgets/ImageCache.h"
#include "Widgets/TextOverlay.h"

namespace veltrane {

using namespace kit;

void ApplicationShell::installProcessWiring()
{
    installEngines();
    NavigationBarArtwork::install();
    // The area screens' bell and the list it opens come from the notification screens.
    BaseController::Hooks bell;
    bell.makeBell = [](std::function<void()> onTap) -> std::shared_ptr<View> {
        auto view = MessageView::messageView();
        view->button()->addAction([onTap](Control&) { onTap(); }, ControlEventTouchUpInside);
        return view;
    };
    bell.makeNotificationList
        = []() -> std::shared_ptr<ViewController> { return std::make_shared<NotificationListController>(); };
    // Must happen before an area screen loads its view: BaseController looks for the bell's maker
    // at that moment and goes without a bell if there is none.
    BaseController::setHooks(std::move(bell));
}

bool ApplicationShell::isBusy()
{
    // Pictures on their way count too, so that a scripted shot shows them.
    if (!ImageFetchPool::isIdle())
        return true;
    // Asynchronous exchanges too: the company directory's list comes that way, then its finder.
    if (HttpClient::hasAsyncWork() || DirectoryFinder::isMakingAny())
        return true;
    // The loop takes each integer from TaskTypeConfigFiles to TaskTypeContactsCount, both ends
    // included, so a task type numbered outside that range would not count as work.
    auto& loader = DataLoader::loader();
    for (int type = TaskTypeConfigFiles; type <= TaskTypeContactsCount; ++type)
        if (loader.holdsTaskOfType(type))
            return true;
    return false;
}

bool ApplicationShell::didFinishLaunchingWithOptions(Application&, const PlistDictionary& options)
{
    installProcessWiring();
    installHooks();
    // Stays empty when the options hold no launch address, which tells the delegate of a plain
    // start apart from one made by opening a URL.
    std::optional<std::string> launchUrl;
    if (const PlistValue* address = options.find(Application::launchOptionsURLKey))
        launchUrl = address->text();
    return AppDelegate::shared()->didFinishLaunchingWithOptions(launchUrl);
}

void ApplicationShell::installHooks()
{
    // The hooks are stored in the shared AppDelegate, so a strong pointer in them would keep the
    // shell alive as long as they stay set. The shell must already be owned by a shared_ptr here:
    // otherwise this weak pointer is empty and each step wrapped by withSelf silently does
    // nothing.
    std::weak_ptr<ApplicationShell> weak = weak_from_this();
    // Turns a member function into a callback without arguments that locks the shell for the
    // length of the call and is skipped once the shell is gone.
    auto withSelf = [weak](void (ApplicationShell::*step)()) {
        return [weak, step] {
            if (auto self = weak.lock())
                ((*self).*step)();
        };
    };
    AppDelegate::Hooks hooks;
    hooks.createWindowAndShell = withSelf(&ApplicationShell::createWindowAndShell);
    hooks.showActivationScreen = withSelf(&ApplicationShell::showActivationScreen);
    hooks.passDidEnterBackgroundToFirstViewController
        = withSelf(&ApplicationShell::passDidEnterBackgroundToFirstViewController);
    hooks.registerForRemoteNotifications = [](int typeMask) {
        Application::shared().registerForRemoteNotificationTypes(static_cast<unsigned>(typeMask));
    };
    hooks.setApplicationIconBadgeNumber
        = [](int number) { Application::shared().setApplicationIconBadgeNumber(number); };
    hooks.confirmServerSwitch = [](const std::string& newServer, std::function<void(bool)> decide) {
        ServerSwitchQuestion::ask(newServer, std::move(decide));
    };
    hooks.getCurrentNavigationController = [weak]() -> std::shared_ptr<NavigationController> {
        auto self = weak.lock();
        // Null until createWindowAndShell has run, so a caller has to allow for there being no
        // stack yet.
        return self && self->_shell ? self->_shell->selectedNavigationController() : nullptr;
    };
    auto delegate = AppDelegate::shared();
    delegate->setHooks(std::move(hooks));

    // The configuration download reports on the window, over whatever screen is up.
    _completion = EnrollmentCompletion::installInto(*delegate);
    EnrollmentCompletion::Listener listener;
    // These three callbacks draw on the window rather than on a screen, so changing tabs or
    // pushing a screen does not take the report away. Without a window the report is dropped, not
    // kept for later.
    listener.progressShown = [weak](const std::string& label) {
        if (auto self = weak.lock(); self && self->_window) {
            auto hud = ProgressHUD::showHUDAddedTo(*self->_window, true);
            hud->setLabelText(label);
        }
    };
    listener.progressHidden = [weak] {
        if (auto self = weak.lock(); self && self->_window)
            ProgressHUD::hideHUDForView(*self->_window, true);
    };
    listener.failureShown = [weak](const std::string& message, double seconds) {
        if (auto self = weak.lock(); self && self->_window)
            TextOverlay::show(message, *self->_window, seconds);
    };
    listener.joinCompleted = withSelf(&ApplicationShell::refreshAfterJoin);
    // A refused join leads back to the activation screen; if that screen is still on top,
    // showActivationScreen leaves it as it is.
    listener.joinRefused = withSelf(&ApplicationShell::showActivationScreen);
    _completion->setListener(std::move(listener));
}

void ApplicationShell::createWindowAndShell()
{
    _window = make<Window>(Screen::main().bounds());
    _window->setBackgroundColor(Color::whiteColor());
    Application::shared().setStatusBarHidden(false, StatusBarAnimation::None);
    _shell = BCTabBarController::make();
    // The shell becomes the window's root before the window is shown, so the window never appears
    // without content.
    _window->setRootViewController(_shell);
    _window->makeKeyAndVisible();
}

void ApplicationShell::showActivationScreen()
{
    auto stack = _shell ? _shell->selectedNavigationController() : nullptr;
    // Both the delegate's hook and a refused join lead here, so a second request must not stack
    // another activation screen on the first. Only the top of the selected tab's stack is checked.
    if (!stack || std::dynamic_pointer_cast<SNViewController>(stack->topViewController()))
        return;
    auto activation = std::make_shared<SNViewController>();
    activation->setTitle("激活");
    stack->pushViewController(activation, false);
    // With the back button hidden and the left slot empty, the navigation bar offers no way back
    // to the screen underneath.
    activation->navigationItem().setHidesBackButton(true);
    activation->navigationItem().setLeftBarButtonItem(nullptr);
}

void ApplicationShell::refreshAfterJoin()
{
    if (!_shell)
        return;
    // The first screens asked before the server address existed; they ask again now. A screen
    // not yet loaded asks when it loads; the catalogue is fetched all the same, so that its tab
    // opens on it.
    bool catalogueAsked = false;
    for (const auto& controller : _shell->viewControllers()) {
        // Only the bottom screen of each tab's stack is refreshed, not those pushed above it. A
        // tab that is no navigation stack, an empty stack, or a root that is not a BaseController
        // ends as a null area and is passed over.
        auto stack = std::dynamic_pointer_cast<NavigationController>(controller);
        auto root = stack && !stack->viewControllers().empty() ? stack->viewControllers().front() : nullptr;
        auto* area = dynamic_cast<BaseController*>(root.get());
        if (!area || !area->isViewLoaded())
            continue;
        area->onRefresh();
        // Becomes true only when a loaded AppsViewController has been refreshed, and then the
        // request for the catalogue below is left out.
        catalogueAsked = catalogueAsked || dynamic_cast<AppsViewController*>(area);
    }
    auto& loader = DataLoader::loader();
    loader.getNotificationList({});
    if (!catalogueAsked)
        loader.getAppList({});
}

void ApplicationShell::passDidEnterBackgroundToFirstViewController()
{
    auto stack = _shell ? _shell->selectedNavigationController() : nullptr;
    // A missing shell, stack or first controller comes through as null, and the cast of null is
    // null too, so no call is made in those cases.
    auto first = stack ? stack->firstViewController() : nullptr;
    if (auto* listener = dynamic_cast<BackgroundListener*>(first.get()))
        listener->applicationDidEnterBackground();
}

void ApplicationShell::applicationDidBecomeActive(Application&)
{
    AppDelegate::shared()->applicationDidBecomeActive();
}

void ApplicationShell::applicationDidEnterBackground(Application&)
{
    AppDelegate::shared()->applicationDidEnterBackground();
}

bool ApplicationShell::handleOpenURL(Application&, const std::string& url)
{
    return AppDelegate::shared()->openURL(url);
}

void ApplicationShell::didRegisterForRemoteNotificationsWithDeviceToken(Application&, const std::string& token)
{
    // The string serves as a container of raw bytes, not as text: its length is kept, zero bytes
    // included, and each char is converted modulo 256, so a char of -1 becomes 255.
    AppDelegate::shared()->didRegisterForRemoteNotificationsWithDeviceToken(
        std::vector<std::uint8_t>(token.begin(), token.end()));
}

void ApplicationShell::didFailToRegisterForRemoteNotificationsWithError(Application&, const std::string&)
{
    AppDelegate::shared()->didFailToRegisterForRemoteNotificationsWithError();
}

void ApplicationShell::didReceiveRemoteNotification(Application&, const PlistDictionary&)
{
    // The payload is not read.
    AppDelegate::shared()->didReceiveRemoteNotification();
}

} // namespace veltrane
