#pragma once

#include "Platform/PlistDictionary.h"

#include <functional>
#include <memory>
#include <string>

namespace veltrane::kit {

class Application;

// The application's side of the process lifecycle; every call is optional.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(Application&, const PlistDictionary&) { return true; }
    virtual void applicationDidBecomeActive(Application&) { }
    virtual void applicationWillResignActive(Application&) { }
    virtual void applicationDidEnterBackground(Application&) { }
    virtual void applicationWillEnterForeground(Application&) { }
    virtual bool handleOpenURL(Application&, const std::string&) { return false; }
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application&, const std::string&) { }
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application&, const std::string&) { }
    virtual void didReceiveRemoteNotification(Application&, const PlistDictionary&) { }
};

enum class StatusBarAnimation { None, Fade, Slide };
enum RemoteNotificationType : unsigned {
    RemoteNotificationBadge = 1 << 0,
    RemoteNotificationSound = 1 << 1,
    RemoteNotificationAlert = 1 << 2,
};

// The process's application object. The hosts drive launch, activation, background and launch
// addresses through the `drive…` calls; the app answers through its delegate.
class Application {
public:
    // The launch options' entry holding the address the app was started with.
    static constexpr const char* launchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";

    static Application& shared();

    std::shared_ptr<ApplicationDelegate> delegate() const { return _delegate; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { _delegate = std::move(delegate); }

    // Hands an address to the platform's opener (browser, dialler); false when refused.
    bool openURL(const std::string& url);

    void registerForRemoteNotificationTypes(unsigned types);
    unsigned registeredNotificationTypes() const { return _registeredTypes; }
    // Who answers a registration with a token (the platform's push stand-in installs itself here).
    void setRemoteNotificationRegistrar(std::function<void(Application&)> registrar)
    {
        _registrar = std::move(registrar);
    }

    int applicationIconBadgeNumber() const { return _badge; }
    void setApplicationIconBadgeNumber(int number) { _badge = number; }

    bool isStatusBarHidden() const { return _statusBarHidden; }
    void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);

    // Background execution time, from the platform's fixed budget.
    double backgroundTimeRemaining() const { return _backgroundBudget; }
    void setBackgroundTimeBudget(double seconds) { _backgroundBudget = seconds; }
    int beginBackgroundTask(std::function<void()> expirationHandler);
    void endBackgroundTask(int identifier);

    bool isActive() const { return _active; }

    // Host side.
    bool driveLaunch(const PlistDictionary& options = {});
    void driveBecomeActive();
    void driveEnterBackground();
    void driveEnterForeground();
    bool driveOpenURL(const std::string& url);
    void driveRegistrationToken(const std::string& token);
    // A push as the platform hands it: to the delegate while the app is active; otherwise the
    // payload's "aps" badge goes on the icon, as the system shows it for an app in the background.
    void driveRemoteNotification(const PlistDictionary& payload);
    // Tells the key window's root controller (which passes it on to its children).
    void driveMemoryWarning();
    // How many memory warnings were driven: caches outside the controllers drop what they can
    // make again when it moves.
    unsigned memoryWarningCount() const { return _memoryWarnings; }

    // Back to a fresh process state; tests call it between cases.
    void reset();

private:
    std::shared_ptr<ApplicationDelegate> _delegate;
    std::function<void(Application&)> _registrar;
    unsigned _registeredTypes = 0;
    int _badge = 0;
    unsigned _memoryWarnings = 0;
    bool _statusBarHidden = false;
    double _backgroundBudget = 600;
    int _nextBackgroundTask = 1;
    bool _active = false;
};

} // namespace veltrane::kit
