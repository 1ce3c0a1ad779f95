// The real app as a program: the window host under Xvfb clicking through the tabs and the More
// menu, and the headless tour of a handset that never joined.
#include "ProgramRun.h"
#include "VirtualDisplay.h"
#include "WindowTreeDumps.h"
#include "XInput.h"

#include "Support/DevServerProcess.h"

#include "Platform/PlistValue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

namespace veltrane {
namespace {

    using testsupport::ProgramRun;

    class ShellProgramTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            char pattern[] = "/tmp/veltrane-shell-XXXXXX";
            _folder = mkdtemp(pattern);
        }
        void TearDown() override
        {
            std::error_code ignored;
            std::filesystem::remove_all(_folder, ignored);
        }
        // A handset that has joined once and finished the introduction (no server: nothing answers).
        void storeJoinedHome()
        {
            auto documents = _folder / "home" / "Documents";
            std::filesystem::create_directories(documents);
            PlistValue(PlistDictionary { { "CodeKey", PlistValue("") }, { "WizardDone", PlistValue(true) } })
                .writeFile(documents / "Settings.plist");
        }
        std::vector<std::string> arguments(const std::string& script, std::vector<std::string> extra = {})
        {
            auto path = _folder / "script.txt";
            std::ofstream(path) << script;
            std::vector<std::string> list { "--home", (_folder / "home").string(), "--script", path.string(), "--shots",
                (_folder / "shots").string() };
            list.insert(list.end(), extra.begin(), extra.end());
            return list;
        }
        // The controllers whose views are in a dump, by class.
        std::set<std::string> controllersIn(const std::string& name)
        {
            std::set<std::string> found;
            collect(nlohmann::json::parse(ProgramRun::readFile(_folder / "shots" / (name + ".json"))), found);
            return found;
        }
        static void collect(const nlohmann::json& node, std::set<std::string>& into)
        {
            if (node.contains("controller"))
                into.insert(node["controller"].get<std::string>());
            for (const auto& child : node["subviews"])
                collect(child, into);
        }

        std::filesystem::path _folder;
    };

    // Tabs 1 and 3, then More and its lowest entry (Settings), then News again.
    constexpr const char* clickThroughTheTabs = "wait 0.5\n"
                                                "tap 96 455\nwait 0.5\ndump apps\n"
                                                "tap 224 455\nwait 0.5\ndump traffic\n"
                                                "tap 288 455\nwait 0.5\ndump more\n"
                                                "tap 250 410\nwait 0.8\ndump settings\nshot settings\n"
                                                "tap 32 455\nwait 0.5\ndump news\n";

    void expectClickedThrough(const std::function<std::set<std::string>(const char*)>& in)
    {
        auto apps = in("apps");
        EXPECT_TRUE(apps.count("AppsViewController"));
        EXPECT_FALSE(apps.count("NewsViewController"));
        auto traffic = in("traffic");
        EXPECT_TRUE(traffic.count("FlowDataViewController"));
        EXPECT_FALSE(traffic.count("AppsViewController"));
        EXPECT_TRUE(in("settings").count("SettingController"));
        auto news = in("news");
        EXPECT_TRUE(news.count("NewsViewController"));
        EXPECT_FALSE(news.count("SettingController"));
        EXPECT_TRUE(in("more").count("FlowDataViewController")); // the menu lies over the traffic tab
    }

    TEST_F(ShellProgramTest, WindowHostUnderXvfbClicksThroughTheTabs)
    {
        if (!testsupport::VirtualDisplay::isAvailable())
            GTEST_SKIP() << "Xvfb is not installed";
        testsupport::VirtualDisplay display;
        ASSERT_TRUE(display.isRunning());
        storeJoinedHome();
        // As in the gallery's window test: SDL's X11 and D-Bus libraries keep allocations at exit
        // that leak checking cannot trace; the headless runs check our own code for leaks.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        std::string noLeakCheck = "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
        ProgramRun run(ProgramRun::veltraneProgram(), arguments(clickThroughTheTabs, { "--virtual-clock" }),
            { "DISPLAY=" + display.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", noLeakCheck });
        ASSERT_EQ(run.wait(), 0) << run.standardError();
        expectClickedThrough([this](const char* name) { return controllersIn(name); });
        EXPECT_TRUE(std::filesystem::exists(_folder / "shots" / "settings.png"));
    }

    TEST_F(ShellProgramTest, HeadlessTheSameClicksGiveTheSameScreens)
    {
        storeJoinedHome();
        ProgramRun run(
            ProgramRun::veltraneProgram(), arguments(clickThroughTheTabs, { "--headless", "--virtual-clock" }));
        ASSERT_EQ(run.wait(), 0) << run.standardError();
        expectClickedThrough([this](const char* name) { return controllersIn(name); });
    }

    TEST_F(ShellProgramTest, ANewHandsetStartsOnTheActivationScreenAndTheGalleryStaysReachable)
    {
        ProgramRun app(
            ProgramRun::veltraneProgram(), arguments("until-idle\ndump first\n", { "--headless", "--virtual-clock" }));
        ASSERT_EQ(app.wait(), 0) << app.standardError();
        // Under the introduction, which covers the window of a new handset.
        EXPECT_TRUE(controllersIn("first").count("SNViewController"));

        ProgramRun gallery(ProgramRun::veltraneProgram(),
            arguments("until-idle\ndump gallery\n", { "--headless", "--virtual-clock", "--gallery" }));
        ASSERT_EQ(gallery.wait(), 0) << gallery.standardError();
        EXPECT_TRUE(controllersIn("gallery").count("GalleryViewController"));
    }

    TEST_F(ShellProgramTest, AnAddressHandedOverByASecondLaunchJoinsTheRunningApp)
    {
        // The first instance runs on the real clock long enough for the second to reach it.
        ProgramRun first(
            ProgramRun::veltraneProgram(), arguments("wait 4\nuntil-idle\ndump after\n", { "--headless" }));
        auto socket = _folder / "home" / "veltrane.sock";
        for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i)
            usleep(10000); // waiting for the first instance's socket to appear
        ASSERT_TRUE(std::filesystem::exists(socket));
        // A loopback port where nothing listens: the download that follows fails at once.
        ProgramRun second(ProgramRun::veltraneProgram(),
            { "--home", (_folder / "home").string(), "--headless", "zefa://127.0.0.1:9?code=ABCDEFGHIJ0123456789" });
        EXPECT_EQ(second.wait(), 0) << second.standardError();
        ASSERT_EQ(first.wait(), 0) << first.standardError();
        auto settings = PlistValue::readFile(_folder / "home" / "Documents" / "Settings.plist");
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->get("ServerUrl")->string(), "http://127.0.0.1:9");
        EXPECT_EQ(settings->get("CodeKey")->string(), ""); // the download has run (and failed)
    }

    // The unread count the bells show, in a view tree.
    std::string bellCount(const nlohmann::json& node)
    {
        if (node.value("class", "") == "MessageView")
            for (const auto& child : node["subviews"])
                if (child.value("class", "") == "Label" && !child.value("text", "").empty())
                    return child["text"];
        for (const auto& child : node["subviews"])
            if (auto found = bellCount(child); !found.empty())
                return found;
        return {};
    }

    // A bounded look at another process, never a measurement.
    bool eventually(const std::function<bool()>& done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // polling another process
        return done();
    }

    // The real window joined to a development server: its title carries the bells' unread count, and a
    // notice the server pushes raises both.
    TEST_F(ShellProgramTest, TheWindowTitleShowsTheUnreadCountAndFollowsAPush)
    {
        if (!testsupport::VirtualDisplay::isAvailable())
            GTEST_SKIP() << "Xvfb is not installed";
        testsupport::VirtualDisplay display;
        ASSERT_TRUE(display.isRunning());
        testsupport::DevServerProcess server;
        server.start(_folder / "server");
        auto documents = _folder / "home" / "Documents";
        std::filesystem::create_directories(documents);
        PlistValue(PlistDictionary { { "ServerUrl", PlistValue(server.baseUrl()) }, { "CodeKey", PlistValue("DEMO") },
                       { "WizardDone", PlistValue(true) } })
            .writeFile(documents / "Settings.plist");
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        ProgramRun run(ProgramRun::veltraneProgram(),
            { "--home", (_folder / "home").string(), "--shots", (_folder / "shots").string() },
            { "DISPLAY=" + display.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0" });
        testsupport::XInput x(display.display());
        ASSERT_TRUE(x.isOpen());
        ASSERT_TRUE(x.findWindow("Veltrane"));
        testsupport::WindowTreeDumps dumps(x, _folder / "shots");
        auto countNow = [&] { return bellCount(dumps.next()); };
        std::string count;
        ASSERT_TRUE(eventually([&] { return !(count = countNow()).empty(); }));
        EXPECT_TRUE(eventually([&] { return x.title() == "Veltrane (" + count + ")"; })) << x.title();

        // The app has registered for pushes once the server holds its token; then a new notice reaches it.
        auto admin = [&](std::vector<std::string> arguments) {
            arguments.insert(arguments.begin(), { "admin", "--data", (_folder / "server").string() });
            return testsupport::DevServerProcess::runToEnd(arguments);
        };
        ASSERT_TRUE(eventually([&] {
            return admin({ "list-requests", "--path", "/zefa/resource/notificationSurvey" }).output.find("POST")
                != std::string::npos;
        }));
        ASSERT_EQ(admin({ "add-notification", "--title", "关于年终考核的通知" }).status, 0);
        std::string raised = std::to_string(std::stoi(count) + 1);
        EXPECT_TRUE(eventually([&] { return x.title() == "Veltrane (" + raised + ")"; })) << x.title();
        EXPECT_EQ(countNow(), raised);
        run.terminate();
        EXPECT_EQ(run.wait(), 0) << run.standardError();
    }

} // namespace
} // namespace veltrane
