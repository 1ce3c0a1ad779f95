#pragma once

#include "Kit/Window.h"
#include "Render/FrameRenderer.h"
#include "Render/HostActions.h"
#include "Render/InstanceChannel.h"

#include <functional>
#include <memory>
#include <string>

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
    void receivePush() override;
    void enterBackground() override;
    void enterForeground() override;
    void deliverLocation(double latitude, double longitude) override;

    // No animation that ends by itself (repeating ones are not waited for), no moving scroll view, no
    // picture of a page on its way, no app work.
    bool isIdle() const;
    // Server tasks or pictures of a page still on their way.
    bool isWaitingForOutsideWork() const;
    // The view tree of the current window as JSON text (empty object without a window), with the
    // application's icon badge number and whether the status bar shows.
    std::string dumpText() const;
    // What the desktop shows for the app: its name, and the icon badge number when there is one.
    static std::string windowTitle();
    // Addresses handed over by a second instance arrive through this channel (not owned).
    void setInstanceChannel(InstanceChannel* channel) { _channel = channel; }

protected:
    // Opens the addresses a second instance handed over; the pumps call it.
    void takeHandedOverAddresses();

    HostOptions _options;
    FrameRenderer _frames;
    InstanceChannel* _channel = nullptr;
};

} // namespace veltrane::render
