#pragma once

#include "Core/TaskDelegate.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

namespace kit {
    class NavigationController;
}

// The application object's delegate: start-up order, custom launch addresses ("zefa://host:port?code=…"),
// push registration and the token post, and the refreshes on becoming active or a push. The window,
// the tab shell and the activation screen are plugged in through `Hooks` by the shell, so that this
// class holds the order and the conditions and the screens only draw.
class AppDelegate final : public TaskDelegate, public std::enable_shared_from_this<AppDelegate> {
public:
    // Where a launch address came from. Only an address from outside (another program, a web
    // page) needs the user's consent to move a joined device to another server.
    enum class AddressSource { Outside, User };

    struct Hooks {
        std::function<void()> createWindowAndShell; // window, status bar, tab shell, key and visible
        std::function<void()> showActivationScreen; // "激活" on the first tab's stack
        std::function<void(int typeMask)> registerForRemoteNotifications;
        std::function<void(int number)> setApplicationIconBadgeNumber;
        std::function<void()> passDidEnterBackgroundToFirstViewController;
        // Asks the user whether to switch to `newServer`; calls `decide(true)` to go ahead.
        std::function<void(const std::string& newServer, std::function<void(bool)> decide)> confirmServerSwitch;
        // The configuration task's callbacks belong to the enrollment flow.
        std::function<void()> configurationTaskStarted;
        std::function<void(const Result&)> configurationTaskFinished;
        // The navigation stack of the selected tab (the shell knows it; the core links no view code).
        std::function<std::shared_ptr<kit::NavigationController>()> getCurrentNavigationController;
    };

    static std::shared_ptr<AppDelegate> shared();
    AppDelegate() = default;

    void setHooks(Hooks hooks) { _hooks = std::move(hooks); }
    Hooks& hooks() { return _hooks; }

    // Start-up; `launchUrl` is the launch options' address, if any. Returns true.
    bool didFinishLaunchingWithOptions(const std::optional<std::string>& launchUrl);
    bool handleOpenURL(const std::string& url, AddressSource source = AddressSource::Outside);
    // The two open-address callbacks of the platform; both end in handleOpenURL.
    bool openURL(const std::string& url) { return handleOpenURL(url); }

    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillResignActive() { }
    void applicationWillEnterForeground() { }
    void applicationWillTerminate() { }
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token);
    void didFailToRegisterForRemoteNotificationsWithError() { }
    void didReceiveRemoteNotification();
    void postDeviceToken(const std::vector<std::uint8_t>& token);
    // The selected tab's navigation stack, where screens push or present; nothing before the shell.
    std::shared_ptr<kit::NavigationController> getCurrentNavigationController();

    void taskStarted(int type) override;
    void taskFinished(int type, const Result& result) override;

    // The query parameters of an address: nothing when the text has no "?". Pairs without "=" and
    // empty pairs are skipped; a later key wins; nothing is decoded or trimmed.
    static std::optional<std::map<std::string, std::string>> parseUrlParams(const std::string& text);
    // The platform's text for token bytes: "<" + lower-case hex in groups of four bytes + ">".
    static std::string deviceTokenDescription(const std::vector<std::uint8_t>& token);
    // The ServerUrl an address yields: "http://host" and ":port" when the port is not 0.
    static std::string serverUrlForAddress(const std::string& url);

    static constexpr int remoteNotificationTypes = 7; // badge, sound and alert

private:
    void takeAddress(const std::string& url);

    Hooks _hooks;
};

} // namespace veltrane
