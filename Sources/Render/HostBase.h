#pragma once

#include "Kit/Window.h"
#include "Platform/PlistValue.h"
#include "Render/FrameRenderer.h"
#include "Render/HostActions.h"
#include "Render/InstanceChannel.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::render {

struct HostOptions {
    kit::Size screen { 320, 480 };
    double scale = 2;
    // Time moves only when the script says so (pictures are then the same on every run).
    bool virtualClock = false;
    // Whether the app still has work in flight (server tasks); `until-idle` waits for it too.
    std::function<bool()> isAppBusy;
    // A debug aid: each frame tints what it drew again.
    bool flashDamage = false;
    // The unread notices the bells count; the window title shows it.
    std::function<int()> unreadCount = {};
};

// What both hosts share: the window the app made key, its frame renderer, time, the app-level
// commands (launch addresses, push, background) and the idle test.
class HostBase : public HostActions {
public:
    explicit HostBase(HostOptions options);

    // The window the app shows now (the shell may replace it), or null before launch.
    kit::Window* window() const { return kit::Window::keyWindow(); }
    FrameRenderer& frames() { return _frames; }
    const HostOptions& options() const { return _options; }

    // Lets time pass: runs the main loop (posts, timers) and keeps the picture current.
    virtual void pump(double seconds) = 0;

    void wait(double seconds) override { pump(seconds); }
    void waitUntilIdle() override;
    bool writeShot(const std::filesystem::path& path) override;
    bool writeDump(const std::filesystem::path& path) override;
    void openUrl(const std::string& url) override;
    void receivePush(const std::string& title) override;
    // A push as the platform delivers it: to the app, and while the app is away (window not in
    // front, or in the background) its alert as a desktop notification.
    void pushArrived(const PlistDictionary& payload);
    void enterBackground() override;
    void enterForeground() override;
    void deliverLocation(double latitude, double longitude) override;

    // No animation that ends by itself (repeating ones are not waited for), no moving scroll view, no
    // picture of a page on its way, no app work.
    bool isIdle() const;
    // Server tasks or pictures of a page still on their way.
    bool isWaitingForOutsideWork() const;
    // A progress overlay over work that runs off the main loop (no timer of ours ends it).
    bool isOverlayWaitingForWork() const;
    // The view tree of the current window as JSON text (empty object without a window), with the
    // application's icon badge number and whether the status bar shows.
    std::string dumpText() const;
    // What the desktop shows for the app: its name, and the unread count when there is one.
    std::string windowTitle() const;
    static std::string windowTitle(int unreadCount);
    // The title of a push's alert ("aps" → "alert", a text or a dictionary with "title"), or empty.
    static std::string alertTitle(const PlistDictionary& payload);
    // Progress overlays still showing in the view tree (each ends: a task's or a result message's);
    // with `waitingOnly`, only those no timer will hide (they wait for work to end).
    static bool hasShowingProgressOverlay(const kit::View& root, bool waitingOnly = false);
    // Addresses handed over by a second instance arrive through this channel (not owned).
    void setInstanceChannel(InstanceChannel* channel) { _channel = channel; }

protected:
    // Whether a desktop notification is due for a push now: headless, while the app is in the background.
    virtual bool isAway() const;
    // Shows a push's alert on the desktop; headless, it is only recorded for the dump.
    virtual void showDesktopNotice(const std::string& title);
    // What a host adds to the dump about itself.
    virtual void describeHost(nlohmann::json&) const { }
    // Opens the addresses a second instance handed over; the pumps call it.
    void takeHandedOverAddresses();

    HostOptions _options;
    FrameRenderer _frames;
    InstanceChannel* _channel = nullptr;
    std::vector<std::string> _recordedNotices; // headless: what the desktop would have shown
};

} // namespace veltrane::render
