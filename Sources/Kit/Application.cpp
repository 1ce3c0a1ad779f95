/*
 * Keeps the process-wide application state and turns the host's lifecycle events into delegate
 * calls. The delegate is copied into a local pointer before a call, so it lives through a callback
 * that replaces it. _active decides where a push goes.
 */
#include "Kit/Application.h"

#include "Kit/ViewController.h"
#include "Kit/Window.h"
#include "Platform/PlistValue.h"
#include "Platform/UrlOpener.h"

#include <algorithm>
#include <cstdint>

namespace veltrane::kit {

Application& Application::shared()
{
    static Application app;
    return app;
}

bool Application::openURL(const std::string& url)
{
    auto opener = UrlOpener::shared();
    return opener && opener->open(url);
}

void Application::registerForRemoteNotificationTypes(unsigned types)
{
    // Stored first, so that the registrar can read the requested types.
    _registeredTypes = types;
    if (_registrar)
        _registrar(*this);
}

void Application::setStatusBarHidden(bool hidden, StatusBarAnimation)
{
    _statusBarHidden = hidden;
}

int Application::beginBackgroundTask(std::function<void()>)
{
    return _nextBackgroundTask++;
}

void Application::endBackgroundTask(int)
{
}

bool Application::driveLaunch(const PlistDictionary& options)
{
    auto d = _delegate;
    // Without a delegate a launch succeeds, while an address in driveOpenURL() counts as not
    // handled.
    return d ? d->didFinishLaunchingWithOptions(*this, options) : true;
}

void Application::driveBecomeActive()
{
    _active = true;
    if (auto d = _delegate)
        d->applicationDidBecomeActive(*this);
}

void Application::driveEnterBackground()
{
    // The delegate still sees isActive() true here, and false in applicationDidEnterBackground().
    if (auto d = _delegate)
        d->applicationWillResignActive(*this);
    _active = false;
    if (auto d = _delegate)
        d->applicationDidEnterBackground(*this);
}

void Application::driveEnterForeground()
{
    if (auto d = _delegate)
        d->applicationWillEnterForeground(*this);
    driveBecomeActive();
}

bool Application::driveOpenURL(const std::string& url)
{
    auto d = _delegate;
    return d && d->handleOpenURL(*this, url);
}

void Application::driveRegistrationToken(const std::string& token)
{
    if (auto d = _delegate)
        d->didRegisterForRemoteNotificationsWithDeviceToken(*this, token);
}

void Application::driveRemoteNotification(const PlistDictionary& payload)
{
    if (_active) {
        if (auto d = _delegate)
            d->didReceiveRemoteNotification(*this, payload);
        return;
    }
    const PlistValue* aps = payload.find("aps");
    const PlistValue* badge = aps && aps->isDictionary() ? aps->dictionary().find("badge") : nullptr;
    // Clamped before narrowing to int: -5 becomes 0 and 2000000 becomes 999999. A payload without
    // an integer badge leaves the icon's number alone.
    if (badge && badge->isInteger())
        _badge = static_cast<int>(std::clamp<std::int64_t>(badge->integer().asSigned(), 0, 999999));
}

void Application::driveMemoryWarning()
{
    // Counted even when there is no key window or root controller.
    ++_memoryWarnings;
    if (Window* window = Window::keyWindow())
        if (auto root = window->rootViewController())
            root->didReceiveMemoryWarning();
}

void Application::reset()
{
    *this = Application();
}

} // namespace veltrane::kit
