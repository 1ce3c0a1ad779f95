// Switching an APN on from the window: the row switch hands the loopback profile address to the
// opener, and a real headless Chromium downloads the profile from it.
#include "APNSwitch/HeadlessChromium.h"
#include "APNSwitch/Screens/ApnScreenTest.h"

#include "APNSwitch/Screens/ApnListViewController.h"
#include "APNSwitch/Screens/MainApnSetController.h"
#include "Kit/Switch.h"

using namespace veltrane;
using namespace veltrane::testsupport;

namespace {

class ApnScreenBrowser : public ApnScreenTest { };

TEST_F(ApnScreenBrowser, ARowSwitchPublishesTheProfileThatChromiumDownloads)
{
    auto chromium = chromiumOnPath();
    if (!chromium)
        GTEST_SKIP() << "no chromium on PATH";
    ASSERT_TRUE(store().saveNewRecord(
        ApnListKind::Intranet, ApnInfo { "研发内网", "rd.corp", "dev", "p&ss<1>", "NO", "10.1.0.8", "8080" }));
    auto home = showHome();
    home->gotoMainApnSeting2(1);
    sim().settle();
    auto list = top<MainApnSetController>()->listController();
    auto toggle
        = std::dynamic_pointer_cast<kit::Switch>(list->tableView()->cellForRowAtIndexPath({ 0, 0 })->accessoryView());
    ASSERT_TRUE(toggle);
    int port = firstPort();
    tapAndSettle(*toggle);

    ASSERT_EQ(_opener.opened().size(), 1u);
    std::string address = _opener.opened()[0];
    EXPECT_EQ(address, "http://127.0.0.1:" + std::to_string(port) + "/rd.corp.mobileconfig");
    // The server keeps serving after the switch, while the browser is in front.
    HeadlessChromium browser(*chromium, _home.path() / "browser");
    auto downloaded = browser.download(address, "rd.corp.mobileconfig");
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(*downloaded, fileText("rd.corp.mobileconfig"));
    EXPECT_NE(downloaded->find("p&amp;ss&lt;1&gt;"), std::string::npos) << "the password reaches the profile escaped";
    EXPECT_EQ(fileText("CurrentAPNFileName"), "专网(研发内网)");
}

} // namespace
