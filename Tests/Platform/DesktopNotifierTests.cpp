/*
 * Runs a DesktopNotifier against a message bus of the test's own, once with a fake notification
 * service on it and once with no service or no bus. Notifications travel from show through the
 * notifier's own thread to the service, and activations come back as callbacks on the main run
 * loop. The tests therefore poll the notifier's counters and state for its progress, and run the
 * main loop to receive callbacks.
 */
#include "Platform/DesktopNotifier.h"
#include "Platform/Log.h"
#include "Platform/RunLoop.h"

#include "Support/FakeNotificationService.h"
#include "Support/MainLoopWait.h"
#include "Support/PrivateBus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

using namespace veltrane;
using testsupport::FakeNotificationService;
using testsupport::PrivateBus;

namespace {

// The notifier's thread moves on its own; a bounded look, never a measurement.
bool eventually(const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // Asks once more after the loop, so a condition that came true just as the time ran out still
    // counts.
    return done();
}

bool settles(const DesktopNotifier& notifier)
{
    // Leaving Connecting is enough here; whether the notifier got through or gave up is for the
    // caller to check.
    return eventually([&] { return notifier.state() != DesktopNotifier::State::Connecting; });
}

} // namespace

TEST(DesktopNotifier, ShowsTheTitleAndIconAndHearsOnlyItsOwnActivations)
{
    RunLoop::main().bindToCurrentThread();
    PrivateBus bus;
    FakeNotificationService service(bus.address());
    int activations = 0;
    DesktopNotifier notifier(bus.address());
    notifier.start([&] { ++activations; });
    notifier.show({ "关于年终考核的通知", "", "/usr/share/veltrane/Icon@2x.png" });
    ASSERT_TRUE(service.waitForShown(1));
    auto shown = service.shown().front();
    EXPECT_EQ(shown.summary, "关于年终考核的通知");
    EXPECT_EQ(shown.appName, "Veltrane");
    EXPECT_EQ(shown.icon, "file:///usr/share/veltrane/Icon@2x.png");
    EXPECT_NE(std::find(shown.actions.begin(), shown.actions.end(), "default"), shown.actions.end());
    // The service can record a notification before the notifier has handled the reply carrying its
    // id, and without that id the activation below could not be recognised as its own.
    ASSERT_TRUE(eventually([&] { return notifier.shownCount() == 1; }));

    service.activate(shown.id + 100); // another application's notification
    service.activate(shown.id);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return activations > 0; }));
    // Drains whatever is still queued, so a second callback caused by the foreign id would show up
    // in the count.
    RunLoop::main().runPending();
    EXPECT_EQ(activations, 1);

    // After stop nothing is handed over.
    notifier.stop();
    service.activate(shown.id);
    RunLoop::main().runPending();
    EXPECT_EQ(activations, 1);
}

TEST(DesktopNotifier, WithoutTheServiceOrABusNothingIsShownAndThatIsLoggedOnce)
{
    RunLoop::main().bindToCurrentThread();
    PrivateBus bus;
    struct Case {
        const char* what;
        std::string address;
    };
    const std::vector<Case> cases = {
        { "a bus where nobody offers the service", bus.address() },
        { "no bus at all", "unix:path=/nonexistent/veltrane-test-bus" },
    };
    for (const auto& each : cases) {
        // Cleared for each case, because the count of log lines below must cover this notifier
        // alone.
        Log::clearRecentLines();
        DesktopNotifier notifier(each.address);
        notifier.start([] {});
        ASSERT_TRUE(settles(notifier)) << each.what;
        notifier.show({ "一", "", "" });
        notifier.show({ "二", "", "" });
        // With a bus but no service the notifier may still become Ready, and then both requests
        // must be answered before stop, or the counts would be read too early.
        if (notifier.state() == DesktopNotifier::State::Ready) {
            ASSERT_TRUE(eventually([&] { return notifier.answeredCount() == 2; })) << each.what;
        }
        notifier.stop();
        EXPECT_EQ(notifier.shownCount(), 0u) << each.what;
        auto lines = Log::recentLines();
        auto told = std::count_if(lines.begin(), lines.end(),
            [](const std::string& line) { return line.find("desktop notifications: no") != std::string::npos; });
        // Two notifications were asked for, yet the log may mention the lack of the service just
        // once.
        EXPECT_EQ(told, 1) << each.what;
    }
}
