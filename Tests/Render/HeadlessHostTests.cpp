#include "RenderTestSupport.h"

#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/TextField.h"
#include "Kit/WebView.h"
#include "Kit/Window.h"
#include "Render/HeadlessHost.h"
#include "Render/HtmlImageStore.h"
#include "Render/ViewTreeDump.h"
#include "Support/LoopbackServer.h"

#include <chrono>
#include <thread>

namespace veltrane {
namespace {

    // The headless host over a window of the test's own, on the virtual clock.
    class HeadlessHostTest : public testsupport::RenderTest {
    protected:
        void SetUp() override
        {
            RenderTest::SetUp();
            _window = kit::make<kit::Window>(kit::Rect { 0, 0, 320, 480 });
            _window->setBackgroundColor(kit::Color::whiteColor());
            _window->makeKeyAndVisible();
        }
        void TearDown() override
        {
            _window.reset();
            RenderTest::TearDown();
        }

        // The dumped view with `tag`, depth first.
        static nlohmann::json viewWithTag(const nlohmann::json& node, int tag)
        {
            if (node["tag"] == tag)
                return node;
            for (const auto& child : node["subviews"])
                if (auto found = viewWithTag(child, tag); !found.is_null())
                    return found;
            return nullptr;
        }

        std::shared_ptr<kit::Window> _window;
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
        for (auto view : std::vector<std::shared_ptr<kit::View>> { label, plain, secret, arrow })
            card->addSubview(view);
        _window->addSubview(card);

        auto dump = nlohmann::json::parse(_host.dumpText());
        EXPECT_EQ(dump["class"], "Window");
        auto labelNode = viewWithTag(dump, 1);
        EXPECT_EQ(labelNode["text"], "企业新闻");
        EXPECT_EQ(labelNode["frame"]["y"], 6);
        EXPECT_EQ(labelNode["windowFrame"]["x"], 15);
        EXPECT_EQ(labelNode["windowFrame"]["y"], 106);
        EXPECT_EQ(viewWithTag(dump, 2)["text"], "apn.example");
        EXPECT_EQ(viewWithTag(dump, 2)["class"], "TextField");
        // A password is dumped as the screen shows it, never in the clear.
        EXPECT_EQ(viewWithTag(dump, 3)["text"], secret->displayText());
        EXPECT_EQ(_host.dumpText().find("p4ss"), std::string::npos);
        auto arrowNode = viewWithTag(dump, 4);
        EXPECT_EQ(arrowNode["hidden"], true);
        EXPECT_NE(arrowNode["image"].get<std::string>().find("CellArrow"), std::string::npos);
    }

    TEST_F(HeadlessHostTest, UntilIdleWaitsForThePicturesOfAPage)
    {
        // The picture takes real time to come, while the virtual clock would race through its bound.
        auto dot = kit::make<kit::View>(kit::Rect { 0, 0, 8, 8 });
        dot->setBackgroundColor(kit::Color::blueColor());
        std::string png = render::Snapshot::encodePng(render::Snapshot::render(*dot, 1).get());
        testsupport::LoopbackServer server;
        server.server().Get("/slow.png", [png](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // a slow server
            response.set_content(png, "image/png");
        });
        server.start();
        std::string url = server.baseUrl() + "/slow.png";
        auto web = kit::make<kit::WebView>(kit::Rect { 0, 20, 320, 460 });
        web->loadHTMLString("<p>正文</p><img src=\"" + url + "\">");
        _window->addSubview(web);
        RunLoop::main().advance(0.1);
        ASSERT_TRUE(render::HtmlImageStore::shared().isPending(url));
        EXPECT_FALSE(_host.isIdle());
        _host.waitUntilIdle();
        EXPECT_TRUE(_host.isIdle());
        ASSERT_NE(render::HtmlImageStore::shared().find(url), nullptr);
        EXPECT_FALSE(render::HtmlImageStore::shared().find(url)->isEmpty());
    }

} // namespace
} // namespace veltrane
