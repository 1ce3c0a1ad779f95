/*
 * Carries out the app-level commands of a script and decides when the app has come to rest. A
 * command such as a launch address or a push goes to the shared application object and then pumps
 * once with zero seconds, so that what it set going has begun before the next command. Pictures
 * and dumps are both taken from the current key window, which may be null. The idle test combines
 * animations, scrolling, progress overlays, app work and page pictures, and waitUntilIdle pumps
 * until it holds or a bound is reached.
 */
#include "Render/HostBase.h"

#include "Kit/Animation.h"
#include "Kit/Application.h"
#include "Kit/ProgressHUD.h"
#include "Kit/ScrollView.h"
#include "Platform/AtomicFile.h"
#include "Platform/DesktopLocationProvider.h"
#include "Platform/LocationManager.h"
#include "Platform/Log.h"
#include "Platform/ManualLocationProvider.h"
#include "Platform/RunLoop.h"
#include "Render/HtmlImageStore.h"
#include "Render/ViewTreeDump.h"

namespace veltrane::render {

namespace {

    bool hasMovingScrollView(const kit::View& view)
    {
        if (auto* scrollView = dynamic_cast<const kit::ScrollView*>(&view))
            if (scrollView->isMoving() || scrollView->isDragging())
                return true;
        for (const auto& subview : view.subviews())
            if (hasMovingScrollView(*subview))
                return true;
        return false;
    }

} // namespace

HostBase::HostBase(HostOptions options)
    : _options(std::move(options))
    , _frames(_options.screen, _options.scale)
{
    // The status bar text would otherwise differ between runs, so it is pinned to one time while
    // the clock is virtual.
    if (_options.virtualClock)
        _frames.setTimeText([] { return std::string("09:41"); });
    _frames.setFlashesDamage(_options.flashDamage);
}

bool HostBase::isWaitingForOutsideWork() const
{
    // The callback is optional, and calling an empty std::function throws, hence the test before
    // the call.
    return (_options.isAppBusy && _options.isAppBusy()) || HtmlImageStore::shared().hasPendingFetches();
}

// Walks the tree depth first and stops at the first match. With waitingOnly, an overlay that is
// already due to hide is passed over, but its subviews are still searched.
bool HostBase::hasShowingProgressOverlay(const kit::View& root, bool waitingOnly)
{
    if (auto* overlay = dynamic_cast<const kit::ProgressHUD*>(&root);
        overlay && overlay->isShowing() && !(waitingOnly && overlay->willHide()))
        return true;
    for (const auto& subview : root.subviews())
        if (hasShowingProgressOverlay(*subview, waitingOnly))
            return true;
    return false;
}

bool HostBase::isOverlayWaitingForWork() const
{
    kit::Window* current = window();
    return current && hasShowingProgressOverlay(*current, true);
}

bool HostBase::isIdle() const
{
    if (kit::Animation::hasAnimationsThatEnd() || isWaitingForOutsideWork())
        return false;
    kit::Window* current = window();
    // Without a window there is nothing that could scroll or show an overlay, so the app counts as
    // idle once animations and outside work are done.
    return !current || (!hasMovingScrollView(*current) && !hasShowingProgressOverlay(*current));
}

void HostBase::waitUntilIdle()
{
    constexpr double step = 1.0 / 60;
    constexpr double bound = 60;
    double waited = 0;
    // Lets work that is already posted start before the first idle test; otherwise a command that
    // has only queued something would look finished.
    pump(0);
    // The bound counts pumped time, not real time: 60 seconds in steps of 1/60 is about 3600
    // turns.
    while (!isIdle() && waited < bound) {
        pump(step);
        waited += step;
        // A virtual clock runs as fast as the loop turns; answers from the network and the workers
        // still take real time, so give them up to a step of it.
        // An overlay shown over work of a worker of the screen's own (no server task) waits for it alike.
        if (_options.virtualClock && (isWaitingForOutsideWork() || isOverlayWaitingForWork()))
            RunLoop::main().runUntil([this] { return !isWaitingForOutsideWork() && !isOverlayWaitingForWork(); }, step);
    }
    // Running out of time is not a failure: it is logged and the script carries on with its next
    // command.
    if (!isIdle())
        Log::info("until-idle: still busy after " + std::to_string(static_cast<int>(bound)) + " seconds, going on");
}

void HostBase::takeHandedOverAddresses()
{
    // The channel is optional and not owned, so a host without one has nothing to take.
    if (!_channel)
        return;
    for (const auto& address : _channel->receive()) {
        Log::info("launch address from another instance: " + address);
        kit::Application::shared().driveOpenURL(address);
    }
}

bool HostBase::writeShot(const std::filesystem::path& path)
{
    kit::Window* current = window();
    // Renders afresh at the loop's current time, so the picture shows the state now and not that
    // of the last pump. Without a window the surface is written as it stands.
    if (current)
        _frames.render(*current, RunLoop::main().now());
    return Snapshot::writePng(_frames.surface(), path);
}

std::string HostBase::dumpText() const
{
    kit::Window* current = window();
    if (!current)
        return "{}\n";
    auto tree = ViewTreeDump::dump(*current);
    const auto& app = kit::Application::shared();
    tree["applicationIconBadgeNumber"] = app.applicationIconBadgeNumber();
    tree["statusBarHidden"] = app.isStatusBarHidden();
    tree["applicationActive"] = app.isActive();
    tree["windowTitle"] = windowTitle();
    tree["desktopNotices"] = _recordedNotices;
    // Comes after the shared keys, so a host can add its own entries or replace one of these.
    describeHost(tree);
    return tree.dump(2) + "\n";
}

std::string HostBase::windowTitle() const
{
    return windowTitle(_options.unreadCount ? _options.unreadCount() : 0);
}

std::string HostBase::windowTitle(int unreadCount)
{
    // A count of 3 gives "Veltrane (3)"; zero or less gives the bare name.
    return unreadCount > 0 ? "Veltrane (" + std::to_string(unreadCount) + ")" : std::string("Veltrane");
}

std::string HostBase::alertTitle(const PlistDictionary& payload)
{
    const PlistValue* aps = payload.find("aps");
    // The type is tested before each step down, so a payload of another shape ends in an empty
    // title instead of a wrong access.
    const PlistValue* alert = aps && aps->isDictionary() ? aps->dictionary().find("alert") : nullptr;
    if (alert && alert->isString())
        return alert->string();
    const PlistValue* title = alert && alert->isDictionary() ? alert->dictionary().find("title") : nullptr;
    return title && title->isString() ? title->string() : std::string();
}

bool HostBase::writeDump(const std::filesystem::path& path)
{
    // dumpText does not lay out by itself, so pending layout is settled here to keep old frames
    // out of the dump.
    if (kit::Window* current = window())
        current->layoutIfNeeded();
    return AtomicFile::write(path, dumpText(), AtomicFile::Access::FollowUmask);
}

void HostBase::openUrl(const std::string& url)
{
    kit::Application::shared().driveOpenURL(url);
    pump(0);
}

void HostBase::receivePush(const std::string& title)
{
    PlistDictionary payload;
    // With an empty title the payload has no "aps" entry at all; alertTitle then finds nothing and
    // no desktop notice appears.
    if (!title.empty())
        payload.set("aps", PlistValue(PlistDictionary { { "alert", PlistValue(title) } }));
    pushArrived(payload);
    pump(0);
}

void HostBase::pushArrived(const PlistDictionary& payload)
{
    // Read before the app gets the push, so the choice rests on the state at arrival, whatever the
    // app does while handling it.
    bool away = isAway();
    kit::Application::shared().driveRemoteNotification(payload);
    if (std::string title = alertTitle(payload); away && !title.empty())
        showDesktopNotice(title);
}

bool HostBase::isAway() const
{
    return !kit::Application::shared().isActive();
}

void HostBase::showDesktopNotice(const std::string& title)
{
    _recordedNotices.push_back(title);
}

void HostBase::enterBackground()
{
    kit::Application::shared().driveEnterBackground();
    pump(0);
}

void HostBase::enterForeground()
{
    kit::Application::shared().driveEnterForeground();
    pump(0);
}

void HostBase::deliverLocation(double latitude, double longitude)
{
    // The fix enters where the platform's own fixes do: the process's location service.
    auto provider = LocationManager::sharedProvider();
    // The cast gives null for a provider of another type and for no provider alike, so both cases
    // fall through to the log line.
    if (auto desktop = std::dynamic_pointer_cast<DesktopLocationProvider>(provider))
        desktop->deliver({ latitude, longitude });
    else if (auto manual = std::dynamic_pointer_cast<ManualLocationProvider>(provider))
        manual->deliver({ latitude, longitude });
    else
        Log::info("location: no location service to take the script's fix");
    pump(0);
}

} // namespace veltrane::render
