// System information, the help page and the advert strip of the APN area.
#include "APNSwitch/Screens/ApnScreenTest.h"

#include "APNSwitch/Screens/AboutMeController.h"
#include "APNSwitch/Screens/ApnListViewController.h"
#include "APNSwitch/Screens/AvertShowViewController.h"
#include "APNSwitch/Screens/MainApnSetController.h"
#include "APNSwitch/Screens/SysInfoViewController.h"
#include "Kit/Device.h"
#include "Kit/Image.h"
#include "Kit/Label.h"
#include "Platform/NetworkInfo.h"
#include "Platform/PlistValue.h"
#include "Support/MainLoopWait.h"

#include <cmath>
#include <cstdlib>

using namespace veltrane;
using namespace veltrane::testsupport;

namespace {

// Builds on the base fixture with two staged sources: an empty interface folder named by an
// environment variable, and a network file in the temporary home. Tests stage the network first
// and open the screen afterwards, because the screen keeps what it gathered when it was first
// opened.
class ApnInfoScreens : public ApnScreenTest {
protected:
    void SetUp() override
    {
        ApnScreenTest::SetUp();
        // Nothing of this machine's own interfaces: an empty staged /sys/class/net.
        std::filesystem::create_directories(_home.path() / "net");
        ::setenv("VELTRANE_NET_CLASS_DIR", (_home.path() / "net").c_str(), 1);
    }
    // The variable belongs to the whole process, so it is cleared here. Left set, later tests in
    // the same binary would go on looking at this test's folder.
    void TearDown() override
    {
        ::unsetenv("VELTRANE_NET_CLASS_DIR");
        ApnScreenTest::TearDown();
    }
    // Writes a dictionary made from the given entries alone, so a key left out of a later call is
    // not carried over from an earlier one. The loops and second stagings below rely on that.
    void stageNetwork(const std::map<std::string, std::string>& entries)
    {
        PlistDictionary staged;
        for (auto& [key, value] : entries)
            staged.set(key, PlistValue(value));
        // A fatal assertion returns from this helper only. The calling test goes on with the
        // failure recorded, so later failures in it may just follow from this one.
        ASSERT_TRUE(PlistValue(staged).writeFile(_home.path() / NetworkInfo::stagingFileName));
    }
    // The system information screen as the home's information button shows it.
    std::shared_ptr<SysInfoViewController> openSystemInformation(RootViewController& home)
    {
        // Despite its name, aboutMeView leads to the system information screen; AboutMeController
        // is the help page. Settling first lets the transition finish, so that top looks at the
        // new screen. It gives null if another kind of screen is there, which callers assert on.
        home.aboutMeView();
        sim().settle();
        return top<SysInfoViewController>();
    }
    // Pairs titles with values by index. Section 0 uses the "section 2" arrays and any other
    // number uses the plain ones, so the section numbers and the accessor names do not match.
    std::vector<std::pair<std::string, std::string>> rows(SysInfoViewController& info, int section)
    {
        const auto& titles = section == 0 ? info.filedLabelsSeion2() : info.fieldLabels();
        const auto& values = section == 0 ? info.sysInfoSection2Array() : info.sysInfoArray();
        // The row count is compared with the values, not the titles: a value that is missing, such
        // as the MAC address, takes its row away. The loop below stops at the shorter list for the
        // same reason.
        EXPECT_EQ(info.tableViews()->numberOfRowsInSection(section), static_cast<int>(values.size()));
        std::vector<std::pair<std::string, std::string>> shown;
        for (std::size_t row = 0; row < titles.size() && row < values.size(); ++row)
            shown.emplace_back(titles[row], values[row]);
        return shown;
    }
};

TEST_F(ApnInfoScreens, SystemInformationShowsTheStagedNetworkAndDevice)
{
    stageNetwork({ { "reachability", "wifi" }, { "en0Address", "192.168.10.23" }, { "en0MAC", "00:1C:B3:09:85:15" },
        { "deviceName", "测试机" }, { "deviceModel", "iPhone" }, { "systemName", "iPhone OS" },
        { "systemVersion", "6.1" } });
    auto home = showHome();
    auto info = openSystemInformation(*home);
    ASSERT_TRUE(info);
    using Rows = std::vector<std::pair<std::string, std::string>>;
    // No current APN file has been written in this test, so the first row holds the placeholder
    // text. With both an address and a MAC staged, the section has its full three rows.
    EXPECT_EQ(rows(*info, 0),
        (Rows { { "当前APN", "暂无APN配置" }, { "IP地址", "192.168.10.23" }, { "MAC地址", "00:1C:B3:09:85:15" } }));
    // The last row is not staged. Its expected value is read from the device object at run time,
    // so the test does not depend on one fixed identifier.
    EXPECT_EQ(rows(*info, 1),
        (Rows { { "设备名称", "测试机" }, { "设备类别", "iPhone" }, { "系统名称", "iPhone OS" }, { "系统版本", "6.1" },
            { "设备序号", kit::Device::current().uniqueIdentifier() } }));

    auto table = info->tableViews();
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 1 }).height(), 42) << "inside a navigation stack";
    // This second controller never enters a navigation stack. The same row, section 0 row 1, is
    // then 44 points high instead of 42, so the height depends on where the screen is shown.
    auto alone = SysInfoViewController::make();
    alone->view()->layoutIfNeeded();
    EXPECT_EQ(alone->tableViews()->rectForRowAtIndexPath({ 0, 1 }).height(), 44) << "on its own";
    EXPECT_EQ(table->rectForHeaderInSection(1).height(), 0);
    // The table is exactly as large as its content, which leaves nothing to scroll inside it.
    EXPECT_EQ(table->contentSize(), table->frame().size);
    auto apnRow = table->cellForRowAtIndexPath({ 0, 0 });
    std::vector<std::shared_ptr<kit::Label>> labels;
    // Labels without text are left out, so the count of two below means one title and one value,
    // whatever empty labels the cell also carries.
    for (auto& label : kit::ViewQuery::findAll<kit::Label>(*apnRow->contentView()))
        if (!label->text().empty())
            labels.push_back(label);
    ASSERT_EQ(labels.size(), 2u);
    for (auto& label : labels) {
        EXPECT_EQ(label->textColor(), (kit::Color { 0.8, 0.4, 0.1, 1 }));
        EXPECT_EQ(label->font(), kit::Font::named("HelveticaNeue-Bold", 17));
    }
    auto title = kit::ViewQuery::findWithText(*table->cellForRowAtIndexPath({ 1, 0 }), "设备名称");
    auto value = kit::ViewQuery::findWithText(*table->cellForRowAtIndexPath({ 1, 0 }), "测试机");
    // The casts below are unchecked and the results are dereferenced at once, so both views must
    // have been found before going on.
    ASSERT_TRUE(title && value);
    EXPECT_EQ(std::static_pointer_cast<kit::Label>(title)->textColor(), kit::Color::darkGrayColor());
    EXPECT_EQ(std::static_pointer_cast<kit::Label>(value)->lineBreakMode(), kit::LineBreakMode::CharacterWrap);
    EXPECT_EQ(std::static_pointer_cast<kit::Label>(value)->numberOfLines(), 0);
}

TEST_F(ApnInfoScreens, TheIpRowFollowsTheNetworkKind)
{
    // A case must stage "reachability": the failure message reads it with at(), which throws when
    // the key is absent.
    struct Case {
        std::map<std::string, std::string> network;
        const char* sysIpFile; // nullptr: no such file
        const char* shown;
    };
    const char* noIp = "无法获取IP,请检查网络";
    std::vector<Case> cases = {
        { { { "reachability", "3g" }, { "en0Address", "192.168.10.23" } }, nullptr, noIp },
        { { { "reachability", "3g" } }, "10.64.3.9", "10.64.3.9" },
        { { { "reachability", "3g" } }, "(null)", noIp },
        { { { "reachability", "3g" } }, "fe80::1%lo0", noIp },
        { { { "reachability", "none" }, { "en0Address", "192.168.10.23" } }, "10.64.3.9", noIp },
        { { { "reachability", "wifi" } }, "10.64.3.9", noIp },
    };
    for (auto& c : cases) {
        stageNetwork(c.network);
        // The rounds share one home folder, so the file is removed before each. Otherwise a case
        // with nullptr, moved further down the list, would find the text of an earlier case.
        std::filesystem::remove(documents() / "sysipfile");
        if (c.sysIpFile) {
            ASSERT_TRUE(AtomicFile::write(documents() / "sysipfile", c.sysIpFile));
        }
        // A new home is needed in each round, since a system information screen that was opened
        // before would still hold the previous round's address.
        auto home = showHome();
        auto info = openSystemInformation(*home);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->ipAddress(), c.shown)
            << c.network.at("reachability") << " " << (c.sysIpFile ? c.sysIpFile : "-");
        EXPECT_EQ(info->sysInfoSection2Array().at(1), c.shown);
        // No MAC staged: the section has the APN and IP rows only.
        EXPECT_EQ(info->tableViews()->numberOfRowsInSection(0), 2);
    }
}

TEST_F(ApnInfoScreens, ValuesAreGatheredOnceAndKeptForTheNextOpeningButTheSettingInForce)
{
    stageNetwork({ { "reachability", "wifi" }, { "en0Address", "192.168.10.23" } });
    auto home = showHome();
    auto first = openSystemInformation(*home);
    ASSERT_TRUE(first);
    tapAndSettle(*first->navigationBar()->leftView());
    ASSERT_EQ(top<RootViewController>(), home);

    // Everything the screen could read is changed here. Read afresh, "none" would replace the
    // address with the message and the MAC would add a third row; the reopened screen must show
    // neither, only the new APN name.
    stageNetwork({ { "reachability", "none" }, { "en0MAC", "00:1C:B3:09:85:15" } });
    ASSERT_TRUE(AtomicFile::write(documents() / "CurrentAPNFileName", "专网(Office)"));
    auto again = openSystemInformation(*home);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->ipAddress(), "192.168.10.23");
    EXPECT_EQ(again->sysInfoSection2Array().at(0), "专网(Office)"); // read again: it must stay true
    EXPECT_EQ(again->tableViews()->numberOfRowsInSection(0), 2);

    // A new home makes a new screen, which reads again.
    auto fresh = openSystemInformation(*showHome());
    ASSERT_TRUE(fresh);
    // The new screen takes up the second staging in full: the message for "none" and the MAC as a
    // third row, next to the name from the file.
    EXPECT_EQ(fresh->sysInfoSection2Array(),
        (std::vector<std::string> { "专网(Office)", "无法获取IP,请检查网络", "00:1C:B3:09:85:15" }));
}

TEST_F(ApnInfoScreens, HelpPageScrollsTheExtraHeightAndClosesItsPresentation)
{
    auto home = showHome();
    home->gotoMainApnSeting2(0);
    sim().settle();
    auto list = top<MainApnSetController>()->listController();
    ASSERT_TRUE(sim().tapText("操作说明"));
    sim().settle();
    auto help = list->aboutMeController();
    ASSERT_TRUE(help);
    // The list controller is the presenter, so its modalViewController tells whether the help page
    // is up. The same property must be null after the back button is tapped.
    ASSERT_TRUE(list->modalViewController());
    EXPECT_EQ(help->navigationItem().title(), "操作说明");
    auto scroll = help->scrollView();
    EXPECT_EQ(scroll->contentSize(), (kit::Size { scroll->frame().width(), scroll->frame().height() + 2360 }));
    EXPECT_EQ(help->labeltitle()->frame(), (kit::Rect { 30, 60, 250, 50 }));
    EXPECT_EQ(help->labeltitle()->font(), kit::Font::boldSystemFont(23));
    EXPECT_EQ(help->labeltitle()->textAlignment(), kit::TextAlignment::Center);
    EXPECT_EQ(help->options()[3]->frame(), (kit::Rect { 10, 1240, 305, 180 }));
    EXPECT_EQ(help->options()[8]->textColor(), kit::Color::whiteColor());
    // Pictures at their places, the image's width less 20 (the last less 40).
    kit::Size first = kit::Image::named("mainOption.png").size();
    EXPECT_EQ(help->imageOptions()[0]->frame(), (kit::Rect { 40, 325, first.width - 20, first.height }));
    kit::Size last = kit::Image::named("error3.png").size();
    EXPECT_EQ(help->imageOptions()[7]->frame(), (kit::Rect { 20, 2605, last.width - 40, last.height }));
    // The last picture lies within the scrollable height.
    EXPECT_LE(help->imageOptions()[7]->frame().maxY(), scroll->contentSize().height);

    // Its back button closes the presentation (there is no screen below it on its own stack).
    auto helpNavigation = help->navigationController();
    ASSERT_TRUE(helpNavigation);
    tapAndSettle(*helpNavigation->navigationBar()->leftView());
    EXPECT_FALSE(list->modalViewController());
    ASSERT_TRUE(sim().tapText("操作说明"));
    sim().settle();
    EXPECT_EQ(list->aboutMeController(), help) << "made once and kept";
}

TEST_F(ApnInfoScreens, AMissingPictureLeavesAViewWithNoSizeAndTheTextsAlone)
{
    // Artwork from a folder that holds the layouts but no pictures.
    auto previous = kit::Image::resourcesDirectory();
    auto bare = _home.path() / "bare-resources";
    std::filesystem::create_directories(bare / "Layouts");
    std::filesystem::copy_file(previous / "Layouts/AboutMeController.plist", bare / "Layouts/AboutMeController.plist");
    // The resources folder is shared by the whole process. The view is loaded while the folder is
    // swapped, because that is when layout and pictures are read, and the old folder is put back
    // before the first expectation.
    kit::Image::setResourcesDirectory(bare);
    auto help = AboutMeController::make();
    help->view();
    kit::Image::setResourcesDirectory(previous);
    // The usual subtraction of 20 from the picture's width would give -20 for a missing one. The
    // frame must be 0 by 0 instead, still at its place from the layout.
    EXPECT_EQ(help->imageOptions()[1]->frame(), (kit::Rect { 10, 495, 0, 0 }));
    EXPECT_EQ(help->options()[1]->frame(), (kit::Rect { 10, 380, 300, 120 }));
    EXPECT_FALSE(help->options()[1]->text().empty());
}

TEST_F(ApnInfoScreens, AdvertStripPulsesFiftyTimesAndStaysClearWithoutItsServer)
{
    // Starting and stopping a server yields a well-formed address on which nothing answers any
    // more. It has to be stored before the home is shown, since the strip's page address is built
    // from it.
    LoopbackServer stopped;
    stopped.start();
    std::string address = stopped.baseUrl();
    stopped.stop();
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(address));
    auto home = showHome();
    auto strip = home->avertController();
    ASSERT_TRUE(strip);
    auto web = strip->avertWebView();
    EXPECT_EQ(strip->view(), web);
    // Along the bottom of what shows (460 under the 44-point bar, less the 49-point tab bar), but
    // not over the buttons, whose row ends 285 points down: 82 points high on 320 x 480.
    EXPECT_EQ(web->frame(), (kit::Rect { 0.1, 285, 325, 82 }));
    EXPECT_EQ(web->superview(), home->view().get());
    EXPECT_EQ(web->url(), address + "/pages/Ad/getAd.do");
    EXPECT_TRUE(web->scalesPageToFit());
    EXPECT_FALSE(web->isOpaque());
    ASSERT_TRUE(runMainLoopUntil([&] { return !web->isLoading(); }));
    EXPECT_FALSE(web->document()) << "nothing to show: the strip stays transparent";

    ASSERT_TRUE(web->transitionRecord());
    auto& pulse = web->transitionRecord()->options;
    EXPECT_EQ(web->transitionRecord()->kind, kit::Transition::FlipFromRight);
    EXPECT_EQ(pulse.name, "movement");
    EXPECT_EQ(pulse.duration, 2);
    EXPECT_EQ(pulse.repeatCount, 50);
    EXPECT_TRUE(pulse.autoreverses);
    EXPECT_EQ(pulse.curve, kit::AnimationCurve::Linear);
    EXPECT_EQ(web->alpha(), 1);
    // One round is 2 seconds out and 2 back because the animation reverses, and 50 rounds of 4
    // seconds make 200.
    EXPECT_EQ(pulse.totalDuration(), 200);
    // Out at the start of each 4-second round, in at its middle; time has already run while the
    // home was shown, so go to the start of the next round first.
    double start = web->transitionRecord()->start;
    auto at = [&](double sinceStart) { sim().advance(start + sinceStart - RunLoop::main().now()); };
    // Rounds the elapsed time up to a whole round: 5.3 seconds in gives 4 * ceil(1.325) = 8, so
    // the checks fall at 8.001, 10 and 11 seconds. The targets must rise, because the helper moves
    // the clock forward by the difference from now.
    double round = 4 * std::ceil((RunLoop::main().now() - start) / 4);
    at(round + 0.001);
    EXPECT_LT(web->presentationAlpha(), 0.01);
    at(round + 2);
    EXPECT_GT(web->presentationAlpha(), 0.99);
    at(round + 3);
    // Three seconds into a round the linear fade back out is half done, hence 0.5. The model alpha
    // stays 1 throughout; only the presentation value moves.
    EXPECT_NEAR(web->presentationAlpha(), 0.5, 0.01);
    at(199);
    EXPECT_TRUE(web->hasAnimations());
    at(201);
    EXPECT_FALSE(web->hasAnimations()) << "fifty times out and in, then it stops";
}

TEST_F(ApnInfoScreens, AdvertServerIsASettingThatDefaultsToTheManagementServer)
{
    LoopbackServer adverts;
    // The count is atomic because the handler runs while this thread is busy waiting in the main
    // loop.
    std::atomic<int> served = 0;
    adverts.server().Get("/pages/Ad/getAd.do", [&](const auto&, auto& response) {
        ++served;
        response.set_content("<html><body><p>广告</p></body></html>", "text/html; charset=utf-8");
    });
    adverts.start();
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(std::string("http://127.0.0.1:1")));
    // The address is stored with a trailing slash, yet the expected result has a single slash
    // before "pages". The other server setting points elsewhere, so using it by mistake would show
    // up as a wrong address and as no request served.
    SettingsStore::shared().setValue(AvertShowViewController::advertServerKey, PlistValue(adverts.baseUrl() + "/"));
    EXPECT_EQ(AvertShowViewController::advertAddress(), adverts.baseUrl() + "/pages/Ad/getAd.do");
    auto web = showHome()->avertController()->avertWebView();
    ASSERT_TRUE(runMainLoopUntil([&] { return !web->isLoading(); }));
    EXPECT_EQ(served.load(), 1);
    EXPECT_TRUE(web->document());

    // Clearing the settings one by one walks down the order of choice: the advert server first,
    // then the management server, and no address at all when neither is set.
    SettingsStore::shared().setValue(AvertShowViewController::advertServerKey, std::nullopt);
    EXPECT_EQ(AvertShowViewController::advertAddress(), "http://127.0.0.1:1/pages/Ad/getAd.do");
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, std::nullopt);
    EXPECT_EQ(AvertShowViewController::advertAddress(), std::nullopt) << "not joined: nothing to ask";
}

} // namespace
