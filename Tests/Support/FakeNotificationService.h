#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusNodeInfo GDBusNodeInfo;
typedef struct _GVariant GVariant;
typedef struct _GDBusMethodInvocation GDBusMethodInvocation;

namespace veltrane::testsupport {

// A desktop notification service of the test's own on a private bus, speaking the freedesktop
// interface: it records every notification it is asked to show and can announce that the person
// activated one.
class FakeNotificationService {
public:
    struct Shown {
        unsigned id = 0;
        std::string appName;
        std::string icon;
        std::string summary;
        std::vector<std::string> actions;
    };

    explicit FakeNotificationService(const std::string& busAddress);
    ~FakeNotificationService();
    FakeNotificationService(const FakeNotificationService&) = delete;
    FakeNotificationService& operator=(const FakeNotificationService&) = delete;

    // Waits (bounded, a safety net) until `count` notifications were shown.
    bool waitForShown(std::size_t count);
    std::vector<Shown> shown();
    // As a click on notification `id` would: ActionInvoked with the "default" key.
    void activate(unsigned id);
    // Activates each notification as soon as it is shown.
    void activateOnShow() { _activateOnShow = true; }

private:
    void publish(const std::string& address);
    void recordNotify(GVariant* parameters, GDBusMethodInvocation* invocation);

    GMainContext* _context = nullptr;
    GMainLoop* _loop = nullptr;
    GDBusConnection* _bus = nullptr;
    GDBusNodeInfo* _interfaces = nullptr;
    std::thread _thread;
    std::mutex _lock;
    std::condition_variable _changed;
    std::vector<Shown> _shown;
    bool _activateOnShow = false;
};

} // namespace veltrane::testsupport
