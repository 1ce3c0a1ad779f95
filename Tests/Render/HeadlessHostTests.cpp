/*
 * Puts views, alerts and overlays into a 320 by 480 window, lets the headless host run until it is
 * idle, and reads the outcome back from the JSON it dumps. The tests pick nodes out of the parsed
 * dump by tag or key and compare them with what was put on screen. Work on other threads, such as
 * a slow picture or a posted task, comes back through the main run loop, which the idle wait has
 * to serve. The window is made anew for each fixture test, while the run loop, the picture store
 * and the application object are shared by the process.
 */
#include "RenderTestSupport.h"

#include "Kit/AlertView.h"
#include "Kit/Application.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/ProgressHUD.h"
#include "Kit/TextField.h"
#include "Kit/WebView.h"
#include "Kit/Window.h"
#include "Platform/PlistValue.h"
#include "Render/HeadlessHost.h"
#include "Render/HtmlImageStore.h"
#include "Render/ViewTreeDump.h"
#include "Support/LoopbackServer.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace veltrane {
namespace {

    // The headless host over a window of the test's own, on the virtual clock.
    class HeadlessHostTest : public testsupport::RenderTest {
    protected:
        void SetUp() override
        {
            // The base fixture is set up before the window is made, and TearDown takes things
            // apart in the reverse order.
            RenderTest::SetUp();
            _window = kit::make<kit::Window>(kit::Rect { 0, 0, 320, 480 });
            _window->setBackgroundColor(kit::Color::whiteColor());
            _window->makeKeyAndVisible();
        }
        void TearDown() override
        {
            // The window is let go before the base fixture is torn down, so it does not outlive
            // what the base has set up.
            _window.reset();
            RenderTest::TearDown();
        }

        // The dumped view with `tag`, depth first.
        static nlohmann::json viewWithTag(const nlohmann::json& node, int tag)
        {
            // The node is const, so operator[] requires the key to exist: each dumped view has to
            // carry both "tag" and "subviews", even when it has no children.
            if (node["tag"] == tag)
                return node;
            // The first match in depth-first order wins, so tags have to be unique within a test
            // for the lookup to mean anything.
            for (const auto& child : node["subviews"])
                if (auto found = viewWithTag(child, tag); !found.is_null())
                    return found;
            // Null stands for not found. The caller holds a non-const result, where indexing null
            // yields null again, so a missing view shows up as a failed comparison and not as a
            // crash.
            return nullptr;
        }

        std::shared_ptr<kit::Window> _window;
        // The host is built with the fixture, before SetUp makes the window, and is not handed
        // that window. It has to look the window up when it is asked to dump or tap.
        render::HeadlessHost _host { render::HostOptions { { 320, 480 }, 2, true, {} } };
    };

    TEST_F(HeadlessHostTest, TheDumpTellsWhatTheScreenShows)
    {
        auto card = kit::make<kit::View>(kit::Rect { 10, 100, 300, 200 });
        auto label = kit::make<kit::Label>(kit::Rect { 5, 6, 200, 20 });
        label->setText("企业新闻");
        label->setTag(1);
        auto plain = kit::make<kit::TextField>(kit::Rect { 5, 40, 200, 31 });
        plain->setText("apn.example");
        plain->setTag(2);
        auto secret = kit::make<kit::TextField>(kit::Rect { 5, 80, 200, 31 });
        secret->setSecureTextEntry(true);
        secret->setText("p4ss");
        secret->setTag(3);
        auto arrow = kit::make<kit::ImageView>(kit::Rect { 250, 10, 9, 14 });
        arrow->setImage(kit::Image::named("CellArrow"));
        arrow->setTag(4);
        arrow->setHidden(true);
        // The element type is spelled out because the four pointers have different types, and a
        // bare braced list would not compile.
        for (auto view : std::vector<std::shared_ptr<kit::View>> { label, plain, secret, arrow })
            card->addSubview(view);
        _window->addSubview(card);

        auto dump = nlohmann::json::parse(_host.dumpText());
        // The root of the dump is the window itself, so the card and its contents are found below
        // it.
        EXPECT_EQ(dump["class"], "Window");
        auto labelNode = viewWithTag(dump, 1);
        EXPECT_EQ(labelNode["text"], "企业新闻");
        EXPECT_EQ(labelNode["frame"]["y"], 6);
        // The label sits at (5, 6) in a card at (10, 100), so in the window it starts at 10 + 5 =
        // 15 and 100 + 6 = 106, while "frame" keeps the 6 measured in its parent.
        EXPECT_EQ(labelNode["windowFrame"]["x"], 15);
        EXPECT_EQ(labelNode["windowFrame"]["y"], 106);
        EXPECT_EQ(viewWithTag(dump, 2)["text"], "apn.example");
        EXPECT_EQ(viewWithTag(dump, 2)["class"], "TextField");
        // A password is dumped as the screen shows it, never in the clear.
        EXPECT_EQ(viewWithTag(dump, 3)["text"], secret->displayText());
        // The search covers the raw text and not one node, so the password may not turn up under
        // some other key either.
        EXPECT_EQ(_host.dumpText().find("p4ss"), std::string::npos);
        auto arrowNode = viewWithTag(dump, 4);
        // A hidden view stays in the dump with its flag set, so a reader can tell hidden from
        // absent.
        EXPECT_EQ(arrowNode["hidden"], true);
        EXPECT_NE(arrowNode["image"].get<std::string>().find("CellArrow"), std::string::npos);
    }

    TEST_F(HeadlessHostTest, UntilIdleWaitsForThePicturesOfAPage)
    {
        // The picture takes real time to come, while the virtual clock would race through its bound.
        auto dot = kit::make<kit::View>(kit::Rect { 0, 0, 8, 8 });
        dot->setBackgroundColor(kit::Color::blueColor());
        // The temporary surface lives until the end of this statement, which is long enough for
        // the encoder to read it through the raw pointer.
        std::string png = render::Snapshot::encodePng(render::Snapshot::render(*dot, 1).get());
        testsupport::LoopbackServer server;
        // The handler runs on a thread of the server, so it takes its own copy of the encoded
        // picture.
        server.server().Get("/slow.png", [png](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // a slow server
            response.set_content(png, "image/png");
        });
        server.start();
        std::string url = server.baseUrl() + "/slow.png";
        auto web = kit::make<kit::WebView>(kit::Rect { 0, 20, 320, 460 });
        // The last argument places the page on the same loopback server as its picture. A page
        // from elsewhere may not fetch from this machine, so with another address the picture
        // would not be asked for.
        web->loadHTMLString("<p>正文</p><img src=\"" + url + "\">", "", server.baseUrl() + "/news/1");
        _window->addSubview(web);
        // A tenth of a second on the run loop's clock gets the page loaded and its picture
        // requested, well before the server answers.
        RunLoop::main().advance(0.1);
        // This has to hold for the test to mean anything: with no fetch under way, the host could
        // be idle without having waited.
        ASSERT_TRUE(render::HtmlImageStore::shared().isPending(url));
        EXPECT_FALSE(_host.isIdle());
        _host.waitUntilIdle();
        EXPECT_TRUE(_host.isIdle());
        // Both checks are needed, since an entry in the store may be there and still hold no
        // picture.
        ASSERT_NE(render::HtmlImageStore::shared().find(url), nullptr);
        EXPECT_FALSE(render::HtmlImageStore::shared().find(url)->isEmpty());
    }

    TEST_F(HeadlessHostTest, AnAlertInTheDumpSaysWhatItAsksAndWhereToTap)
    {
        struct Answer final : kit::AlertViewDelegate {
            // The buttons have the indexes 0 and 1, so -1 tells a tap that reached no button from
            // one that reached the wrong one.
            int clicked = -1;
            void clickedButtonAtIndex(kit::AlertView&, int index) override { clicked = index; }
        };
        auto answer = std::make_shared<Answer>();
        auto alert = kit::make<kit::AlertView>(
            "提示信息", "确定要删除吗？", answer, "取消", std::vector<std::string> { "确定" });
        alert->show();
        _host.waitUntilIdle();
        auto dump = nlohmann::json::parse(_host.dumpText());
        // The sizes are asserted because the lines below index into the arrays; after a mere
        // expectation they would run on into missing elements.
        ASSERT_EQ(dump["alerts"].size(), 1u);
        auto shown = dump["alerts"][0];
        EXPECT_EQ(shown["title"], "提示信息");
        EXPECT_EQ(shown["message"], "确定要删除吗？");
        ASSERT_EQ(shown["buttons"].size(), 2u);
        EXPECT_EQ(shown["buttons"][0]["title"], "取消");
        // The cancel title comes first among the buttons and takes index 0, so the other titles
        // count from 1.
        EXPECT_EQ(shown["cancelButtonIndex"], 0);
        auto ok = shown["buttons"][1];
        EXPECT_EQ(ok["title"], "确定");
        auto frame = ok["windowFrame"];
        // The tap goes to the middle of the dumped frame: a button at x 160 with a width of 120 is
        // tapped at 160 + 60 = 220. This works only if dumped frames and taps use the same window
        // coordinates.
        _host.tap({ frame["x"].get<double>() + frame["width"].get<double>() / 2,
            frame["y"].get<double>() + frame["height"].get<double>() / 2 });
        // The delegate has heard the click as soon as the tap returns, but the alert is expected
        // to be gone only after the next idle wait.
        EXPECT_EQ(answer->clicked, 1);
        _host.waitUntilIdle();
        EXPECT_TRUE(nlohmann::json::parse(_host.dumpText())["alerts"].empty());
    }

    TEST_F(HeadlessHostTest, UntilIdleWaitsForProgressOverlaysAndResultMessages)
    {
        // An overlay over work of a thread of its own (as a comparison of the address book runs),
        // hidden when the work posts back.
        auto working = kit::ProgressHUD::showHUDAddedTo(*_window, false);
        // The worker holds only a weak pointer, so it does not keep the overlay alive, and a late
        // task finds nothing to hide.
        std::weak_ptr<kit::ProgressHUD> weakWorking = working;
        std::thread worker([weakWorking] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the work takes real time
            // The worker does not touch the overlay itself. It posts a task, and the thread that
            // runs the main loop hides it.
            RunLoop::main().post([weakWorking] {
                if (auto overlay = weakWorking.lock())
                    overlay->hide(false);
            });
        });
        // While the worker sleeps nothing has been posted yet, so a showing overlay must count as
        // work in its own right.
        EXPECT_FALSE(_host.isIdle());
        _host.waitUntilIdle();
        // A thread has to be joined before its object is destroyed, or the program terminates.
        worker.join();
        EXPECT_FALSE(working->isShowing());

        // A result message that hides itself after two seconds of the clock.
        auto message = kit::ProgressHUD::showHUDAddedTo(*_window, false);
        message->setMode(kit::ProgressHUDMode::Text);
        message->setLabelText("备份成功");
        message->hide(true, 2);
        // The time is taken from the run loop's clock, so the two seconds are those of the virtual
        // clock and need not pass in real time.
        double before = RunLoop::main().now();
        _host.waitUntilIdle();
        EXPECT_FALSE(message->isShowing());
        EXPECT_GE(RunLoop::main().now() - before, 2);
    }

    TEST_F(HeadlessHostTest, APushWhileInTheBackgroundIsRecordedAsTheDesktopWouldShowIt)
    {
        struct Heard final : kit::ApplicationDelegate {
            int pushes = 0;
            void didReceiveRemoteNotification(kit::Application&, const PlistDictionary&) override { ++pushes; }
        };
        auto heard = std::make_shared<Heard>();
        auto& app = kit::Application::shared();
        app.setDelegate(heard);
        // The app starts out active, so the first push has to go to the delegate and leave no
        // desktop notice.
        app.driveBecomeActive();
        _host.receivePush("在前台时的通知");
        EXPECT_EQ(heard->pushes, 1);
        _host.enterBackground();
        _host.receivePush("关于年终考核的通知");
        _host.receivePush(""); // no alert: nothing to show
        _host.enterForeground();
        auto dump = nlohmann::json::parse(_host.dumpText());
        // Of the three pushes only the second is listed: the first came while the app was active,
        // and the last has no text. The notice is still there after the return to the foreground.
        EXPECT_EQ(dump["desktopNotices"], nlohmann::json::array({ "关于年终考核的通知" }));
        // The application object outlives the test, so without the reset its delegate and state
        // could carry over into the next one.
        app.reset();
    }

    TEST(HostBaseTitle, TheWindowTitleCountsTheUnreadNotices)
    {
        // Zero leaves the bare name without brackets, and a large count such as 120 is written out
        // in full.
        const std::vector<std::pair<int, std::string>> cases
            = { { 0, "Veltrane" }, { 1, "Veltrane (1)" }, { 3, "Veltrane (3)" }, { 120, "Veltrane (120)" } };
        for (const auto& [count, title] : cases)
            EXPECT_EQ(render::HostBase::windowTitle(count), title);
        struct Case {
            PlistDictionary payload;
            std::string title;
        };
        // The title is the alert itself when that is a string, or the alert's "title" when it is a
        // dictionary. A missing alert, an "aps" that is no dictionary and an empty payload all
        // give an empty title.
        const std::vector<Case> payloads = {
            { PlistDictionary { { "aps", PlistValue(PlistDictionary { { "alert", PlistValue("会议") } }) } }, "会议" },
            { PlistDictionary { { "aps",
                  PlistValue(PlistDictionary {
                      { "alert", PlistValue(PlistDictionary { { "title", PlistValue("培训") } }) } }) } },
                "培训" },
            { PlistDictionary { { "aps", PlistValue(PlistDictionary { { "badge", PlistValue(1) } }) } }, "" },
            { PlistDictionary { { "aps", PlistValue("text") } }, "" },
            { PlistDictionary {}, "" },
        };
        for (const auto& each : payloads)
            EXPECT_EQ(render::HostBase::alertTitle(each.payload), each.title);
    }

} // namespace
} // namespace veltrane
