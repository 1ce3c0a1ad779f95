#pragma once

#include "Kit/Application.h"
#include "Kit/Window.h"
#include "Shell/BCTabBarController.h"

#include <memory>

namespace veltrane {

class EnrollmentCompletion;

// The real app's side of the platform's application object: it plugs the window, the tab shell,
// the activation screen, the configuration progress and push into `AppDelegate`, which keeps the
// order of start-up and the rules of launch addresses, and passes the platform's calls on to it.
class ApplicationShell final : public kit::ApplicationDelegate, public std::enable_shared_from_this<ApplicationShell> {
public:
    bool didFinishLaunchingWithOptions(kit::Application& app, const PlistDictionary& options) override;
    void applicationDidBecomeActive(kit::Application& app) override;
    void applicationDidEnterBackground(kit::Application& app) override;
    bool handleOpenURL(kit::Application& app, const std::string& url) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(kit::Application& app, const std::string& token) override;
    void didFailToRegisterForRemoteNotificationsWithError(
        kit::Application& app, const std::string& description) override;
    void didReceiveRemoteNotification(kit::Application& app, const PlistDictionary& userInfo) override;

    const std::shared_ptr<kit::Window>& window() const { return _window; }
    const std::shared_ptr<BCTabBarController>& tabBarController() const { return _shell; }

    // Whether the app still waits on server work (the hosts' idle test).
    static bool isBusy();
    // The engines' task types, the bars' artwork and the bell of the area screens.
    static void installProcessWiring();

private:
    void installHooks();
    void createWindowAndShell();
    void showActivationScreen();
    // After a join: the news, the bell's count and the catalogue are asked for at once.
    void refreshAfterJoin();
    void passDidEnterBackgroundToFirstViewController();

    std::shared_ptr<kit::Window> _window;
    std::shared_ptr<BCTabBarController> _shell;
    std::shared_ptr<EnrollmentCompletion> _completion;
};

} // namespace veltrane
