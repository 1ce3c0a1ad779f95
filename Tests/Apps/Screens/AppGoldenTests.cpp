// One golden picture per applications screen, drawn headless at scale 2 on the virtual clock from
// a fixed catalogue (no server, no pictures from the network).
#include "Apps/Screens/AppDetailController.h"
#include "Apps/Screens/AppsViewController.h"
#include "Core/FeedCache.h"
#include "Render/RenderSetup.h"

#include "Support/Golden/GoldenPicture.h"
#include "Support/ScreenSizes.h"
#include "Support/ScreenTest.h"

#include <gtest/gtest.h>

using namespace veltrane;
using testsupport::GoldenPicture;

namespace {

PlistValue application(const char* name, const char* description, bool forced = false)
{
    PlistDictionary entry;
    entry.set("name", PlistValue(std::string(name)));
    entry.set("description", PlistValue(std::string(description)));
    // The key is set only for a mandatory application and is otherwise absent.
    if (forced)
        entry.set("forced", PlistValue(true));
    return PlistValue(std::move(entry));
}

PlistDictionary catalogue()
{
    PlistDictionary carrier;
    carrier.set("tools",
        PlistValue(PlistArray { application("掌上营业厅", "话费查询、流量办理、账单一手掌握"),
            application("流量助手", "实时查看流量使用情况，超额提醒") }));
    carrier.set("news", PlistValue(PlistArray { application("手机报", "精选新闻，早晚两刊") }));
    PlistDictionary company;
    company.set("efficiency",
        PlistValue(PlistArray { application("企业邮箱", "公司邮件随身收发，必装应用", true),
            application("移动审批", "请假、报销、采购审批随时处理") }));
    // A category without applications, so the pictures are drawn from data that includes this case
    // too.
    company.set("wealther", PlistValue(PlistArray {}));
    PlistDictionary whole;
    whole.set("carrier", PlistValue(carrier));
    whole.set("company", PlistValue(company));
    // The focus entries are separate from those in the categories and carry an empty description.
    whole.set("focus", PlistValue(PlistArray { application("掌上营业厅", ""), application("移动审批", "") }));
    return whole;
}

class AppGolden : public testsupport::ScreenTest {
protected:
    std::optional<std::vector<std::string>> serverArguments() const override { return std::nullopt; }
    void SetUp() override
    {
        // The base sets up first, as `loader` is used below.
        ScreenTest::SetUp();
        render::RenderSetup::install();
        // The cache takes the place of a server's answer: the catalogue is written first and then
        // restored into the loader, before a test makes its screen.
        ASSERT_TRUE(FeedCache::apps().write(PlistValue(catalogue())));
        loader->restoreCachedFeeds();
    }
    ::testing::AssertionResult matches(const std::string& name)
    {
        // Gives the transition started by the last tap time to end, so that the picture shows a
        // screen at rest.
        settleFor(3);
        return GoldenPicture::matchesScreen(*_window, "Apps/" + name);
    }
};

TEST_F(AppGolden, EachSegmentACategoryAndADetail)
{
    auto apps = kit::make<AppsViewController>(*loader);
    show(apps);
    EXPECT_TRUE(matches("All"));
    // Segment 0 is showing from the start, so only 1 and 2 are tapped.
    sim().tap(*apps->topTabbar()->buttons()[1]);
    EXPECT_TRUE(matches("Carrier"));
    sim().tap(*apps->topTabbar()->buttons()[2]);
    EXPECT_TRUE(matches("Company"));
    // 160 is the middle of a 320 wide screen. Here y is 131, which allows for the 33 high segment
    // bar; the category list opened by this tap has no such bar, so the next tap uses 98 to reach
    // its first row.
    sim().tap({ 160, 64 + 33 + 34 });
    EXPECT_TRUE(matches("Category"));
    sim().tap({ 160, 64 + 34 });
    EXPECT_TRUE(matches("Detail"));
}

TEST_F(AppGolden, TheCatalogueAtTheOtherScreenSizes)
{
    for (const auto& screen : testsupport::otherScreens()) {
        // The size is set before the window is made for it, and the scope lasts for one turn of
        // the loop.
        testsupport::ScreenSizeScope size(screen.size);
        useWindowOfScreen();
        show(kit::make<AppsViewController>(*loader));
        // The screen's name is part of the picture's name, so each size is compared with a picture
        // of its own.
        EXPECT_TRUE(matches("All-" + screen.name));
    }
}

} // namespace
