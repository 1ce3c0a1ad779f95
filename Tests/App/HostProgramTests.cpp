/*
 * Runs the built program as a child process and judges it from outside, by its exit status, output
 * streams, JSON view dumps and PNG shots. The fixture gives a test its own folder, writes the
 * script there, builds the arguments and reads the dumps back; free helpers walk the view tree and
 * sample pixels. Scripted runs must be waited for before their dumps and shots are read, while the
 * resize test fetches dumps from a program that is still open. Windowed runs start an X server of
 * their own and are skipped when Xvfb is absent.
 */
#include "ProgramRun.h"
#include "VirtualDisplay.h"
#include "WindowTreeDumps.h"
#include "XInput.h"

#include "Render/LetterboxTransform.h"
#include "Support/FakeNotificationService.h"
#include "Support/PrivateBus.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

namespace veltrane {
namespace {

    using testsupport::ProgramRun;

    // A fresh folder for one run: the home, the script and the shots.
    class HostProgramTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // mkdtemp replaces the X characters in place and returns the same buffer, so the
            // pattern must be a writable array. The path is copied into _folder before the array
            // goes out of scope.
            char pattern[] = "/tmp/veltrane-host-XXXXXX";
            _folder = mkdtemp(pattern);
        }
        void TearDown() override
        {
            // The error_code overload does not throw on a filesystem error, so a folder that
            // cannot be removed does not fail a test that has passed.
            std::error_code ignored;
            std::filesystem::remove_all(_folder, ignored);
        }

        std::filesystem::path writeScript(const std::string& text)
        {
            auto path = _folder / "script.txt";
            // The temporary stream is closed at the end of this statement, so the script is
            // complete on disk before a program is started with it. The file name is fixed: a
            // second call in one test replaces the first script.
            std::ofstream(path) << text;
            return path;
        }
        std::vector<std::string> arguments(const std::filesystem::path& script, std::vector<std::string> extra = {})
        {
            // These runs check the hosts, so they show the fixed component gallery.
            std::vector<std::string> list { "--gallery", "--home", (_folder / "home").string(), "--script",
                script.string(), "--shots", (_folder / "shots").string() };
            // Extra options come after the common ones. Tests that must leave out the gallery, the
            // script or the shots folder build their own list instead of calling this.
            list.insert(list.end(), extra.begin(), extra.end());
            return list;
        }
        nlohmann::json readDump(const std::string& name)
        {
            // Text that is not valid JSON makes parse throw, which ends the test as a failure at
            // this point.
            return nlohmann::json::parse(ProgramRun::readFile(_folder / "shots" / (name + ".json")));
        }

        std::filesystem::path _folder;
    };

    // Every view of a dump, depth first.
    void collect(const nlohmann::json& node, std::vector<nlohmann::json>& into)
    {
        // The node is copied with its whole subtree, and a parent comes before its children.
        // Because of the copies, callers may pass a temporary dump and keep the collected views
        // after it is gone.
        into.push_back(node);
        // The node is const, so operator[] cannot add a missing key. A view without children must
        // still carry an empty "subviews" array; the first headless test checks that the key is
        // there.
        for (const auto& child : node["subviews"])
            collect(child, into);
    }

    // Gives the text of the first match in depth-first order. An empty result can mean that no
    // view has the tag, that the view has no text entry, or that its text is empty.
    std::string textOfTag(const nlohmann::json& dump, int tag)
    {
        std::vector<nlohmann::json> views;
        collect(dump, views);
        for (const auto& view : views)
            if (view["tag"] == tag && view.contains("text"))
                return view["text"];
        return {};
    }

    // The zeros remain when a picture cannot be read, so a missing file fails the size
    // expectations instead of crashing the test.
    struct PictureFacts {
        int width = 0;
        int height = 0;
        std::size_t colours = 0;
    };

    PictureFacts pictureFacts(const std::filesystem::path& path)
    {
        PictureFacts facts;
        cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
        // Cairo reports a failed load through the status of the surface it returns, not through a
        // null pointer. That is also why the surface is destroyed on both paths.
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            facts.width = cairo_image_surface_get_width(surface);
            facts.height = cairo_image_surface_get_height(surface);
            std::set<std::uint32_t> colours;
            const unsigned char* data = cairo_image_surface_get_data(surface);
            int stride = cairo_image_surface_get_stride(surface);
            // Looks at every third pixel both ways, 214 by 320 samples for a 640 by 960 picture,
            // so the result is a lower bound on the colours present. The mask drops the top byte,
            // which holds alpha or is unused depending on the format.
            for (int y = 0; y < facts.height; y += 3)
                for (int x = 0; x < facts.width; x += 3)
                    colours.insert(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
            facts.colours = colours.size();
        }
        cairo_surface_destroy(surface);
        return facts;
    }

    // Red, green and blue under a point of a scale-2 picture.
    std::array<int, 3> colourAt(const std::filesystem::path& path, int x, int y)
    {
        std::array<int, 3> colour {};
        cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            const unsigned char* data = cairo_image_surface_get_data(surface);
            // Points are doubled to reach pixels: point 20,40 reads pixel 40,80. Rows are stepped
            // in bytes by the stride, and columns in 32-bit pixels after the cast. The point must
            // lie inside the picture, as nothing here checks it.
            std::uint32_t pixel
                = reinterpret_cast<const std::uint32_t*>(data + 2 * y * cairo_image_surface_get_stride(surface))[2 * x];
            colour = { int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF) };
        }
        cairo_surface_destroy(surface);
        return colour;
    }

    // Returns the first match in depth-first order, or a JSON null when no view has the tag.
    // Reading a number out of that null throws, so a lost view ends the test.
    nlohmann::json viewWithTag(const nlohmann::json& dump, int tag)
    {
        std::vector<nlohmann::json> views;
        collect(dump, views);
        for (const auto& view : views)
            if (view["tag"] == tag)
                return view;
        return nullptr;
    }

    // The environment of a program in the window: SDL's X11 and D-Bus libraries (loaded at run
    // time, without frame pointers) keep allocations at exit that leak checking can neither trace
    // nor suppress by library; the headless runs check our own code for leaks.
    std::vector<std::string> windowEnvironment(const std::string& display, std::vector<std::string> extra = {})
    {
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        // The leak option is appended to the caller's sanitizer options so that they are kept and
        // this one, coming last, wins. When the variable is unset, the value is just
        // ":detect_leaks=0".
        std::vector<std::string> environment { "DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
            "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0" };
        environment.insert(environment.end(), extra.begin(), extra.end());
        return environment;
    }

    // The gallery's button sits under this point on the 320 × 480 screen.
    constexpr const char* tapTheButton = "until-idle\ntap 160 175\nwait 0.2\ndump after\nshot after\n";

    TEST_F(HostProgramTest, HeadlessScriptTapsDumpsAndShoots)
    {
        ProgramRun run(
            ProgramRun::veltraneProgram(), arguments(writeScript(tapTheButton), { "--headless", "--virtual-clock" }));
        ASSERT_EQ(run.wait(), 0) << run.standardError();
        auto dump = readDump("after");
        // The label counts taps, so this text shows that the tap arrived once, neither lost nor
        // doubled.
        EXPECT_EQ(textOfTag(dump, 102), "已点击 1 次");
        EXPECT_EQ(dump["class"], "Window");
        EXPECT_EQ(dump["frame"]["width"], 320);
        std::vector<nlohmann::json> views;
        collect(dump, views);
        bool sawController = false, sawNestedWindowFrame = false;
        for (const auto& view : views) {
            for (const char* key : { "class", "frame", "windowFrame", "hidden", "alpha", "tag", "subviews" })
                ASSERT_TRUE(view.contains(key)) << key;
            sawController = sawController || view.value("controller", "") == "GalleryViewController";
            // View 101 lies inside other views, so its y in the window must exceed its y in its
            // parent. Equal values would mean that the offsets of the enclosing views had not been
            // added.
            sawNestedWindowFrame
                = sawNestedWindowFrame || (view["tag"] == 101 && view["windowFrame"]["y"] > view["frame"]["y"]);
        }
        EXPECT_TRUE(sawController);
        EXPECT_TRUE(sawNestedWindowFrame); // the button's window frame adds the bars above it
        auto picture = pictureFacts(_folder / "shots/after.png");
        EXPECT_EQ(picture.width, 640);
        EXPECT_EQ(picture.height, 960);
        // A blank or single-coloured picture would also have the right size; more than 20 sampled
        // colours shows that something was drawn.
        EXPECT_GT(picture.colours, 20u);
    }

    TEST_F(HostProgramTest, TheGalleryWearsTheAppsArtwork)
    {
        ProgramRun run(ProgramRun::veltraneProgram(),
            arguments(writeScript("until-idle\nshot first\ndump first\n"), { "--headless", "--virtual-clock" }));
        ASSERT_EQ(run.wait(), 0) << run.standardError();
        std::vector<nlohmann::json> views;
        collect(readDump("first"), views);
        std::set<std::string> images;
        for (const auto& view : views)
            if (view.contains("image"))
                images.insert(view["image"].get<std::string>());
        // These names must be among the images found; others may appear as well, so adding
        // pictures to the gallery does not break the test.
        for (const char* name : { "TabbarBackground", "TabSelectedMask", "News_selected", "More", "NewsHeader",
                 "FlowRow0", "Notification", "WizardImages/Wizard1" })
            EXPECT_TRUE(images.count(name)) << name;
        // Loosely: the navigation bar and the tab bar are the artwork's deep navy, not a default grey.
        for (auto [x, y] : { std::pair { 20, 40 }, std::pair { 300, 60 }, std::pair { 300, 470 } }) {
            auto [red, green, blue] = colourAt(_folder / "shots/first.png", x, y);
            // The sum stays under 270, an average below 90 per channel, which rules out a light
            // bar. An unreadable picture comes back as black and would pass this line, but it
            // fails the next one because blue is then not above red.
            EXPECT_LT(red + green + blue, 3 * 90) << x << "," << y;
            EXPECT_GT(blue, red) << x << "," << y;
        }
    }

    TEST_F(HostProgramTest, VirtualClockPicturesAreRepeatable)
    {
        auto script = writeScript("until-idle\nshot one\n");
        ProgramRun first(ProgramRun::veltraneProgram(), arguments(script, { "--headless", "--virtual-clock" }));
        ASSERT_EQ(first.wait(), 0) << first.standardError();
        // The bytes are read before the second run starts, since both runs write to the same file
        // name. The second run also finds the home folder left by the first, so state kept there
        // must not change the picture. Comparing whole files covers the encoding as well as the
        // pixels.
        auto firstBytes = ProgramRun::readFile(_folder / "shots/one.png");
        ProgramRun second(ProgramRun::veltraneProgram(), arguments(script, { "--headless", "--virtual-clock" }));
        ASSERT_EQ(second.wait(), 0);
        EXPECT_EQ(ProgramRun::readFile(_folder / "shots/one.png"), firstBytes);
    }

    TEST_F(HostProgramTest, ScreenAndScaleOptionsSizeThePicture)
    {
        ProgramRun run(ProgramRun::veltraneProgram(),
            arguments(writeScript("shot small\n"),
                { "--headless", "--virtual-clock", "--screen", "320x568", "--scale", "1" }));
        ASSERT_EQ(run.wait(), 0) << run.standardError();
        auto picture = pictureFacts(_folder / "shots/small.png");
        // At scale 1 a point is one pixel, so the picture has the size given for the screen. The
        // other runs here, which pass no scale, get twice the points.
        EXPECT_EQ(picture.width, 320);
        EXPECT_EQ(picture.height, 568);
    }

    TEST_F(HostProgramTest, AnUnknownLineStopsWithItsNumber)
    {
        ProgramRun run(ProgramRun::veltraneProgram(),
            arguments(writeScript("tap 1 2\n# fine\nfly away\nshot never\n"), { "--headless" }));
        EXPECT_EQ(run.wait(), 2);
        EXPECT_NE(run.standardError().find("line 3: unknown command \"fly\""), std::string::npos)
            << run.standardError();
        EXPECT_FALSE(std::filesystem::exists(_folder / "shots/never.png"));
    }

    // A bad line or a folder the run cannot use stops before anything starts, in one line.
    TEST_F(HostProgramTest, BadArgumentsAreOneErrorLine)
    {
        // An ordinary file stands where a folder is wanted. It serves two cases: the shots folder
        // is the file itself, or lies below it.
        std::ofstream(_folder / "a-file") << "in the way";
        auto home = (_folder / "home").string();
        // Status 1 is for a folder that cannot be made, and 2 for arguments that are wrong in
        // themselves. The expected line is only a prefix, so a case may stop before the part of
        // the message it does not pin down.
        struct Case {
            std::vector<std::string> arguments;
            int status;
            std::string line;
        };
        const Case cases[] = {
            { { "--headless", "--home", home, "--shots", (_folder / "a-file").string() }, 1,
                "error: the shots folder " + (_folder / "a-file").string() + " cannot be made" },
            { { "--headless", "--home", home, "--shots", (_folder / "a-file" / "below").string() }, 1,
                "error: the shots folder " },
            { { "--headless", "--home", "" }, 2, "error: --home: needs a folder, not an empty name" },
            { { "--headless", "--scale", "3" }, 2, "error: --scale: " },
            { { "--frob" }, 2, "error: unexpected argument: --frob (veltrane --help shows the usage)" },
            { { "--headless", "--script", (_folder / "none.txt").string() }, 2, "error: --script: " },
        };
        for (const auto& testCase : cases) {
            ProgramRun run(ProgramRun::veltraneProgram(), testCase.arguments);
            SCOPED_TRACE(testCase.line);
            EXPECT_EQ(run.wait(), testCase.status);
            auto errors = run.standardError();
            EXPECT_TRUE(errors.starts_with(testCase.line)) << errors;
            // Exactly one newline means that the message stands alone, with no usage text or
            // second error after it.
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        }
    }

    TEST_F(HostProgramTest, ASecondInstanceHandsItsAddressToTheRunningOne)
    {
        // The first instance runs on the real clock long enough for the second to reach it.
        ProgramRun first(
            ProgramRun::veltraneProgram(), arguments(writeScript("wait 4\ndump after\n"), { "--headless" }));
        auto socket = _folder / "home" / "veltrane.sock";
        // Waits at most 500 times 10 milliseconds, 5 seconds in all. The second program must not
        // start before the socket is there, or it would find no running instance to hand its
        // address to.
        for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i)
            usleep(10000); // waiting for the first instance's socket to appear
        ASSERT_TRUE(std::filesystem::exists(socket));
        // The same home folder is what joins the two programs. This call is headless without a
        // script, which on its own ends with status 2, so status 0 here already shows that the
        // address was handed over.
        ProgramRun second(ProgramRun::veltraneProgram(),
            { "--home", (_folder / "home").string(), "--headless", "zefa://10.0.0.8:8080?code=77" });
        EXPECT_EQ(second.wait(), 0) << second.standardError();
        EXPECT_NE(second.standardOutput().find("handed"), std::string::npos);
        ASSERT_EQ(first.wait(), 0) << first.standardError();
        // The first program dumps its views after waiting 4 seconds, so the address must have
        // arrived within that time to appear in view 103.
        EXPECT_EQ(textOfTag(readDump("after"), 103), "启动地址：zefa://10.0.0.8:8080?code=77");
        EXPECT_FALSE(std::filesystem::exists(socket)); // removed on exit
    }

    TEST_F(HostProgramTest, WindowHostUnderXvfbClicksAndShowsTheScreen)
    {
        if (!testsupport::VirtualDisplay::isAvailable())
            GTEST_SKIP() << "Xvfb is not installed";
        testsupport::VirtualDisplay display;
        ASSERT_TRUE(display.isRunning());
        // Neither the headless option nor the virtual clock is given, so the same script as in the
        // first test now drives a real window on the private display.
        ProgramRun run(
            ProgramRun::veltraneProgram(), arguments(writeScript(tapTheButton)), windowEnvironment(display.display()));
        ASSERT_EQ(run.wait(), 0) << run.standardError();
        // The click went through SDL's event queue to the button's action.
        EXPECT_EQ(textOfTag(readDump("after"), 102), "已点击 1 次");
        auto picture = pictureFacts(_folder / "shots/after.png");
        EXPECT_EQ(picture.width, 640);
        EXPECT_EQ(picture.height, 960);
        EXPECT_GT(picture.colours, 20u); // not blank
    }

    TEST_F(HostProgramTest, HeadlessWithoutAScriptIsAUsageError)
    {
        ProgramRun run(ProgramRun::veltraneProgram(), { "--home", (_folder / "home").string(), "--headless" });
        EXPECT_EQ(run.wait(), 2);
        EXPECT_NE(run.standardError().find("--headless needs --script"), std::string::npos) << run.standardError();
    }

    // The window as a person uses it, driven through the X server: resized to other shapes, the picture
    // keeps its aspect on a grey border, and clicks land where the picture shows the button.
    TEST_F(HostProgramTest, AResizedWindowKeepsItsAspectAndItsClicksTrue)
    {
        if (!testsupport::VirtualDisplay::isAvailable())
            GTEST_SKIP() << "Xvfb is not installed";
        // Separates the size asked for from the size expected afterwards. They differ only in the
        // last case, where 200 by 200 at scale 1 is raised to 320 by 480.
        struct Case {
            int scale;
            int width, height; // asked of the window
            int keptWidth, keptHeight; // what it is then (never below one pixel a point)
        };
        const std::vector<Case> cases = {
            { 2, 640, 960, 640, 960 }, // as opened
            { 2, 900, 900, 900, 900 }, // square: border left and right
            { 2, 500, 1200, 500, 1200 }, // tall: border above and below
            { 1, 700, 480, 700, 480 }, { 1, 200, 200, 320, 480 }, // below the minimum: back to it
        };
        for (const auto& each : cases) {
            SCOPED_TRACE(
                std::to_string(each.scale) + ": " + std::to_string(each.width) + "x" + std::to_string(each.height));
            // A new display and a new program per case mean that the window starts at its opening
            // size and the tap count at zero.
            testsupport::VirtualDisplay display;
            ASSERT_TRUE(display.isRunning());
            std::error_code ignored;
            // Emptying the folder keeps a dump from the previous case from being taken for one of
            // this case.
            std::filesystem::remove_all(_folder / "shots", ignored);
            std::filesystem::create_directories(_folder / "shots");
            ProgramRun run(ProgramRun::veltraneProgram(),
                { "--gallery", "--home", (_folder / "home").string(), "--shots", (_folder / "shots").string(),
                    "--scale", std::to_string(each.scale) },
                windowEnvironment(display.display()));
            testsupport::XInput x(display.display());
            ASSERT_TRUE(x.isOpen());
            ASSERT_TRUE(x.findWindow("Veltrane"));
            EXPECT_EQ(x.title(), "Veltrane");
            x.resize(each.width, each.height);
            testsupport::WindowTreeDumps dumps(x, _folder / "shots");
            auto dumpNow = [&] { return dumps.next(); };
            auto first = dumpNow();
            EXPECT_EQ(first["hostWindow"]["width"], each.keptWidth);
            EXPECT_EQ(first["hostWindow"]["height"], each.keptHeight);
            EXPECT_EQ(x.size(), (std::array<int, 2> { each.keptWidth, each.keptHeight }));
            // Works out the expected picture from the window size. For 900 by 900 the smaller
            // ratio is 900 / 480 = 1.875, giving 600 by 900 with 300 pixels of border left over.
            // For 500 by 1200 it is 500 / 320 = 1.5625, giving 500 by 750.
            render::LetterboxTransform box(
                { 320, 480 }, { static_cast<double>(each.keptWidth), static_cast<double>(each.keptHeight) });
            auto picture = box.pictureRect();
            EXPECT_EQ(first["hostWindow"]["picture"]["width"], picture.width());
            EXPECT_NEAR(picture.width() / picture.height(), 320.0 / 480, 1e-9);

            auto button = viewWithTag(first, 101)["windowFrame"];
            // The dump gives the button's frame in points, so its centre is computed there and
            // then mapped to window pixels. Clicking the unmapped point would be right only when
            // the picture has no border and the scale is 1.
            kit::Point centre { button["x"].get<double>() + button["width"].get<double>() / 2,
                button["y"].get<double>() + button["height"].get<double>() / 2 };
            kit::Point onWindow = box.toWindow(centre);
            x.click(static_cast<int>(std::lround(onWindow.x)), static_cast<int>(std::lround(onWindow.y)));
            EXPECT_EQ(textOfTag(dumpNow(), 102), "已点击 1 次");
            // Where the old scale put the button, a click finds the border or another view.
            if (picture.x() > 0 || picture.y() > 0) {
                // Only one of the two offsets is above zero in the bordered cases, so halving both
                // gives a point in the middle of the left or top border. Cases whose picture fills
                // the window skip this block.
                x.click(static_cast<int>(picture.x() / 2), static_cast<int>(picture.y() / 2));
                auto [red, green, blue] = x.pixel(static_cast<int>(picture.x() / 2), static_cast<int>(picture.y() / 2));
                EXPECT_EQ(red, green);
                EXPECT_EQ(green, blue);
                EXPECT_GT(red, 40); // a grey, neither the app's navy nor black
                EXPECT_LT(red, 200);
            }
            // The count must still be 1 after the border click, so that click did not reach the
            // button. Without a border this simply reads the same count again.
            EXPECT_EQ(textOfTag(dumpNow(), 102), "已点击 1 次");
            // The program has no script to end it, so it is asked to stop, and it must then finish
            // with status 0.
            run.terminate();
            EXPECT_EQ(run.wait(), 0) << run.standardError();
        }
    }

    // A push while the app is in the background shows a desktop notification on the session's
    // notification service; activating it brings the app forward again.
    TEST_F(HostProgramTest, APushWhileAwayShowsADesktopNotificationThatBringsTheWindowBack)
    {
        if (!testsupport::VirtualDisplay::isAvailable())
            GTEST_SKIP() << "Xvfb is not installed";
        testsupport::VirtualDisplay display;
        ASSERT_TRUE(display.isRunning());
        // A private bus keeps the notification off the desktop of whoever runs the tests. The
        // service is set to activate before the program starts, so it is ready when the push
        // arrives.
        testsupport::PrivateBus bus;
        testsupport::FakeNotificationService service(bus.address());
        service.activateOnShow();
        // The activation comes from another process: the script waits on the real clock for it.
        ProgramRun run(ProgramRun::veltraneProgram(),
            arguments(writeScript("until-idle\nbackground\npush 关于年终考核的通知\nwait 3\ndump after\n")),
            windowEnvironment(display.display(), { "DBUS_SESSION_BUS_ADDRESS=" + bus.address() }));
        ASSERT_EQ(run.wait(), 0) << run.standardError();
        auto shown = service.shown();
        // This is a fatal check because the lines below index the first entry.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].summary, "关于年终考核的通知");
        EXPECT_EQ(shown[0].appName, "Veltrane");
        EXPECT_NE(shown[0].icon.find("Icon@2x.png"), std::string::npos);
        auto after = readDump("after");
        EXPECT_EQ(after["hostWindow"]["desktopNoticesShown"], 1);
        // The script sends the program to the background and never calls it back, so it can be
        // active again only through the notification's activation.
        EXPECT_EQ(after["applicationActive"], true); // brought forward
    }

} // namespace
} // namespace veltrane
