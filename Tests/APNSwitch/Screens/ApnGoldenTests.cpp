// One golden picture per screen of the APN area, drawn headless at scale 2 on the virtual clock.
#include "APNSwitch/Screens/ApnScreenTest.h"
#include "Support/Golden/GoldenPicture.h"
#include "Support/ScreenSizes.h"

#include "APNSwitch/Screens/ApnListViewController.h"
#include "APNSwitch/Screens/AvertShowViewController.h"
#include "APNSwitch/Screens/EditApnInfoController.h"
#include "APNSwitch/Screens/MainApnSetController.h"
#include "APNSwitch/Screens/NetworkViewController.h"
#include "APNSwitch/Screens/SysInfoViewController.h"
#include "Platform/NetworkInfo.h"
#include "Platform/PlistValue.h"
#include "Render/RenderSetup.h"

#include <cstdlib>

using namespace veltrane;
using namespace veltrane::testsupport;

namespace {

class ApnGolden : public ApnScreenTest {
protected:
    void SetUp() override
    {
        render::RenderSetup::install();
        ApnScreenTest::SetUp();
        // The same machine everywhere: nothing of this one's interfaces or names shows.
        std::filesystem::create_directories(_home.path() / "net");
        ::setenv("VELTRANE_NET_CLASS_DIR", (_home.path() / "net").c_str(), 1);
        PlistDictionary staged;
        for (auto [key, value] : { std::pair { "reachability", "wifi" }, { "en0Address", "192.168.1.108" },
                 { "en0MAC", "A4:5E:60:C2:19:7B" }, { "deviceName", "张伟的 iPhone" }, { "deviceModel", "iPhone" },
                 { "systemName", "iPhone OS" }, { "systemVersion", "6.1.3" },
                 { "deviceIdentifier", "3f2c9a7e51b04d8c96e1a0b7c4d2e8f1a9b3c5d7" } })
            staged.set(key, PlistValue(std::string(value)));
        ASSERT_TRUE(PlistValue(staged).writeFile(_home.path() / NetworkInfo::stagingFileName));
        _homeScreen = showHome();
    }
    void TearDown() override
    {
        ::unsetenv("VELTRANE_NET_CLASS_DIR");
        ApnScreenTest::TearDown();
    }
    ::testing::AssertionResult matches(const std::string& name)
    {
        sim().settle();
        window().layoutIfNeeded();
        return GoldenPicture::matchesScreen(window(), "APNSwitch/" + name);
    }
    std::shared_ptr<MainApnSetController> openSettings(int segment)
    {
        _homeScreen->gotoMainApnSeting2(segment);
        sim().settle();
        return top<MainApnSetController>();
    }

    std::shared_ptr<RootViewController> _homeScreen;
};

TEST_F(ApnGolden, Home)
{
    EXPECT_TRUE(matches("Home"));
}

TEST_F(ApnGolden, PublicListWithARecordSwitchedOn)
{
    ASSERT_TRUE(
        store().saveNewRecord(ApnListKind::Internet, ApnInfo { "公司专线", "corp.apn", "", "", "NO", "", "0" }));
    store().ensureBuiltInRecords();
    ASSERT_EQ(
        store().openInternetFile(ApnListKind::Internet, "corp.apn", true).outcome, ApnStore::SwitchOutcome::Switched);
    openSettings(0);
    EXPECT_TRUE(matches("PublicList"));
}

TEST_F(ApnGolden, PrivateListInDeleteMode)
{
    ASSERT_TRUE(store().saveNewRecord(ApnListKind::Intranet, ApnInfo { "研发内网", "rd.corp", "", "", "NO", "", "0" }));
    ASSERT_TRUE(store().saveNewRecord(ApnListKind::Intranet, ApnInfo { "内置值", "ravelo", "", "", "NO", "", "0" }));
    openSettings(1)->deleteTableRow();
    EXPECT_TRUE(matches("PrivateListDeleting"));
}

TEST_F(ApnGolden, NewApnFormWithItsAlert)
{
    openSettings(0)->navaddApnInfo();
    sim().settle();
    auto form = top<NetworkViewController>();
    ASSERT_TRUE(form);
    sim().tap(form->field(0));
    sim().type("办公网");
    sim().tap(*barView(false));
    EXPECT_TRUE(matches("NewApnFormAlert"));
}

TEST_F(ApnGolden, EditForm)
{
    ASSERT_TRUE(store().saveNewRecord(
        ApnListKind::Intranet, ApnInfo { "研发内网", "rd.corp", "dev", "secret", "NO", "10.1.0.8", "8080" }));
    auto settings = openSettings(1);
    settings->navEditApnInfo(settings->listController()->apnInfoArray().at(0));
    EXPECT_TRUE(matches("EditForm"));
}

// The home with its buttons centred and the advert strip under them, and 关于我们 with the device's
// identifier on one line where the screen is wide enough.
TEST_F(ApnGolden, HomeAndSystemInformationAtTheOtherScreenSizes)
{
    ASSERT_TRUE(AtomicFile::write(documents() / "CurrentAPNFileName", "公网(Hexlyn3G-ravelo)"));
    for (const auto& screen : otherScreens()) {
        ScreenSizeScope size(screen.size);
        useWindowOfScreen();
        _homeScreen = showHome();
        EXPECT_TRUE(matches("Home-" + screen.name));
        // The strip under the buttons is as centred as they are where the screen is wider.
        kit::Rect page = _homeScreen->view()->bounds();
        kit::Rect strip = _homeScreen->avertController()->view()->frame();
        if (page.width() > 320) {
            EXPECT_NEAR(strip.midX(), page.midX(), 0.5) << screen.name;
            // 设置, the row's middle button: 80 points wide.
            std::shared_ptr<kit::Button> middle;
            for (const auto& button : kit::ViewQuery::findAll<kit::Button>(*_homeScreen->view()))
                if (button->frame().width() == 80)
                    middle = button;
            ASSERT_TRUE(middle);
            kit::Point centre = kit::ViewQuery::centerInWindow(*middle);
            // The row's 320 points are centred; within them the buttons sit 28 points from the left
            // and 18 from the right, as on the phone.
            EXPECT_EQ(centre.x, page.midX() - 160 + 165) << screen.name << ": the button row is centred";
        }
        _homeScreen->aboutMeView();
        EXPECT_TRUE(matches("SystemInformation-" + screen.name));
    }
}

TEST_F(ApnGolden, SystemInformation)
{
    ASSERT_TRUE(AtomicFile::write(documents() / "CurrentAPNFileName", "公网(Hexlyn3G-ravelo)"));
    _homeScreen->aboutMeView();
    EXPECT_TRUE(matches("SystemInformation"));
}

TEST_F(ApnGolden, HelpPage)
{
    openSettings(0)->listController()->aboutMeView();
    EXPECT_TRUE(matches("Help"));
}

} // namespace
