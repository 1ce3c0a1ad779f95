/*
 * Changes the state around the app and checks where it comes out: in the window title, in the
 * dump, on the icon or at a delegate. Pushes go through the shared application object, which hands
 * them to the delegate or to the badge depending on whether the app is active. Locations start as
 * script text, are parsed and run against the host, and reach the managers that listen. Since the
 * application and the location provider are shared by the process, the fixture resets them around
 * each test.
 */
#include "RenderTestSupport.h"

#include "Kit/Application.h"
#include "Kit/Window.h"
#include "Platform/DesktopLocationProvider.h"
#include "Platform/LocationManager.h"
#include "Platform/PlistValue.h"
#include "Render/HeadlessHost.h"
#include "Render/HostScript.h"
#include "Render/ScriptRunner.h"

#include <nlohmann/json.hpp>

namespace veltrane {
namespace {

    // What the platform shows around the app: the icon badge, the status bar, push and location.
    class HostPlatformStateTest : public testsupport::RenderTest {
    protected:
        void SetUp() override
        {
            RenderTest::SetUp();
            // The application may carry state from an earlier test, and the first checks expect a
            // badge of 0 and a visible status bar.
            kit::Application::shared().reset();
            _window = kit::make<kit::Window>(kit::Rect { 0, 0, 320, 480 });
            _window->makeKeyAndVisible();
        }
        void TearDown() override
        {
            _window.reset();
            kit::Application::shared().reset();
            // A test may have installed a provider of its own; clearing it here, also after a
            // failed assertion, keeps it from reaching later tests.
            LocationManager::setSharedProvider(nullptr);
            RenderTest::TearDown();
        }

        struct Recorder final : kit::ApplicationDelegate {
            int pushes = 0;
            void didReceiveRemoteNotification(kit::Application& app, const PlistDictionary&) override
            {
                ++pushes;
                // Clearing the badge inside the callback lets a test see from the badge alone that
                // the delegate ran, and that it had the last word over the payload.
                app.setApplicationIconBadgeNumber(0);
            }
        };

        static PlistDictionary pushWithBadge(int badge)
        {
            return PlistDictionary { { "aps",
                PlistValue(PlistDictionary { { "alert", "新通知" }, { "badge", badge } }) } };
        }

        std::shared_ptr<kit::Window> _window;
        render::HeadlessHost _host { render::HostOptions { { 320, 480 }, 2, true, {} } };
    };

    TEST_F(HostPlatformStateTest, TheUnreadCountShowsInTheTitleAndTheIconBadgeInTheDump)
    {
        auto& app = kit::Application::shared();
        int unread = 0;
        // The callback reads the local count by reference, so the host sees a new value without
        // being told. The count is declared before the host and therefore outlives it.
        render::HeadlessHost host { render::HostOptions { { 320, 480 }, 2, true, {}, false, [&] { return unread; } } };
        // Each call takes a new dump, so the checks below see the state of that moment and not an
        // earlier copy.
        auto dumped = [&] { return nlohmann::json::parse(host.dumpText()); };
        EXPECT_EQ(host.windowTitle(), "Veltrane");
        EXPECT_EQ(dumped()["windowTitle"], "Veltrane");
        EXPECT_EQ(dumped()["applicationIconBadgeNumber"], 0);
        EXPECT_EQ(dumped()["statusBarHidden"], false);

        unread = 3;
        app.setApplicationIconBadgeNumber(1); // the icon's number is not the title's
        app.setStatusBarHidden(true);
        // Nothing was sent to the host after the count changed to 3, so the title has to be worked
        // out again on each request.
        EXPECT_EQ(host.windowTitle(), "Veltrane (3)");
        EXPECT_EQ(dumped()["windowTitle"], "Veltrane (3)");
        EXPECT_EQ(dumped()["applicationIconBadgeNumber"], 1);
        EXPECT_EQ(dumped()["statusBarHidden"], true);
        EXPECT_EQ(dumped()["class"], "Window");
        app.setApplicationIconBadgeNumber(0);
    }

    TEST_F(HostPlatformStateTest, APushGoesToTheActiveAppOrOntoTheIconInTheBackground)
    {
        auto& app = kit::Application::shared();
        auto recorder = std::make_shared<Recorder>();
        app.setDelegate(recorder);
        app.driveBecomeActive();
        app.setApplicationIconBadgeNumber(5);
        app.driveRemoteNotification(pushWithBadge(1));
        EXPECT_EQ(recorder->pushes, 1);
        // Starting from 5 keeps the outcomes apart: 5 would mean nothing happened, 1 that the
        // payload's number stayed, and 0 that the delegate ran and cleared it.
        EXPECT_EQ(app.applicationIconBadgeNumber(), 0);

        app.driveEnterBackground();
        app.driveRemoteNotification(pushWithBadge(2));
        // In the background the delegate's count stays at 1, and the payload's 2 goes straight to
        // the icon.
        EXPECT_EQ(recorder->pushes, 1);
        EXPECT_EQ(app.applicationIconBadgeNumber(), 2);
        // A payload without a badge (or not a number) leaves the icon as it is.
        app.driveRemoteNotification(PlistDictionary { { "aps", PlistValue(PlistDictionary { { "badge", "x" } }) } });
        app.driveRemoteNotification({});
        EXPECT_EQ(app.applicationIconBadgeNumber(), 2);
    }

    TEST_F(HostPlatformStateTest, TheScriptsLocationReachesTheManagersThatListen)
    {
        struct Delegate final : LocationManagerDelegate {
            std::vector<Location> fixes;
            void didUpdateToLocation(LocationManager&, const Location& fix, const std::optional<Location>&) override
            {
                fixes.push_back(fix);
            }
        };
        // A bus where nobody offers the location service: only the script's fixes arrive.
        LocationManager::setSharedProvider(
            std::make_shared<DesktopLocationProvider>("unix:path=/nonexistent/veltrane-test-bus"));
        auto delegate = std::make_shared<Delegate>();
        auto manager = std::make_shared<LocationManager>();
        manager->setDelegate(delegate);
        // The second location is about 700 metres from the first, and the third is more than a
        // thousand kilometres away, so a filter of 5000 drops just the middle one.
        manager->setDistanceFilter(5000);
        manager->startUpdatingLocation();
        auto parsed
            = render::HostScript::parse("location 39.9042 116.4074\nlocation 39.91 116.41\nlocation 31.23 121.47\n");
        ASSERT_FALSE(parsed.error);
        render::ScriptRunner runner(_host, {});
        // The script goes through the fixture's host, and the result tests false when the run
        // reports no error.
        EXPECT_FALSE(runner.run(parsed.commands));
        // The count is asserted first because the next line reads the element at index 1.
        ASSERT_EQ(delegate->fixes.size(), 2u); // the second is within the distance filter
        // Exact equality works here because the script's decimal text and the literal are meant to
        // round to the same double.
        EXPECT_EQ(delegate->fixes[1].latitude, 31.23);
        // Updates are stopped while the manager, its delegate and the provider still exist.
        manager->stopUpdatingLocation();
    }

} // namespace
} // namespace veltrane
