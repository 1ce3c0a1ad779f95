#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace veltrane {

// Notifications on the desktop through its freedesktop notification service over the session bus
// (org.freedesktop.Notifications): a notice's title and the app's icon, and activating it tells the
// app. The D-Bus work has its own thread and GLib context, so the main thread never waits on the
// bus. With no bus or no service nothing is shown and that is logged once.
class DesktopNotifier final {
public:
    enum class State { Idle, Connecting, Ready, Unavailable, Stopped };
    struct Notice {
        std::string title;
        std::string body;
        std::string iconPath; // a PNG file; empty: none
    };

    // An empty address means the session bus of the desktop.
    explicit DesktopNotifier(std::string busAddress = {});
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // Connects; `onActivated` runs on the main run loop when one of our notifications is activated.
    void start(std::function<void()> onActivated);
    // Hands a notice to the service (nothing when it is absent). Main thread.
    void show(Notice notice);
    void stop();
    State state() const { return _state.load(); }
    // Notices the service has taken so far, and those answered either way (taken or refused).
    unsigned shownCount() const { return _shown.load(); }
    unsigned answeredCount() const { return _answered.load(); }

    static constexpr const char* appName = "Veltrane";

private:
    struct Session;
    void run();
    // On the D-Bus thread.
    void send(Session& session, const Notice& notice);

    std::string _busAddress;
    std::function<void()> _onActivated;
    std::shared_ptr<bool> _handing; // main thread: cleared by stop() so late activations do nothing
    std::atomic<State> _state { State::Idle };
    std::atomic<unsigned> _shown { 0 };
    std::atomic<unsigned> _answered { 0 };
    std::atomic<bool> _loggedAbsence { false };
    GMainContext* _context = nullptr;
    GMainLoop* _loop = nullptr;
    Session* _session = nullptr; // owned by the D-Bus thread while it runs
    std::thread _thread;
};

} // namespace veltrane
