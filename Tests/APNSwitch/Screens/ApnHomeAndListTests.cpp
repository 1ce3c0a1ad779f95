// The APN home and the APN settings screen with its two lists, driven through the simulator.
#include "APNSwitch/Screens/ApnScreenTest.h"

#include "APNSwitch/Screens/EditApnInfoController.h"
#include "APNSwitch/Screens/InternetViewController.h"
#include "APNSwitch/Screens/IntranetViewController.h"
#include "APNSwitch/Screens/MainApnSetController.h"
#include "APNSwitch/Screens/SysInfoViewController.h"
#include "Kit/Button.h"
#include "Kit/ProgressHUD.h"
#include "Kit/Switch.h"
#include "Support/MainLoopWait.h"
#include "Widgets/BrowserNotice.h"

using namespace veltrane;
using namespace veltrane::testsupport;

namespace {

// Walks from the APN home through the settings screen and its two lists by tapping, and checks
// rows and switches against the record files, the address handed to the browser and the alerts.
// Home buttons open the settings on a segment or, when that list has an active record, install it
// again from the home. Segment 0 is the public list and segment 1 the private one. Buttons are
// found by the start of their image name. The row helpers read the list on screen, so they need
// the settings on top, and rows are fetched anew after a tap because lists reload.
std::shared_ptr<kit::Button> buttonShowing(kit::View& root, const std::string& image)
{
    for (auto& button : kit::ViewQuery::findAll<kit::Button>(root))
        if (button->currentImage().name().find(image) == 0)
            return button;
    return nullptr;
}

class ApnHomeAndLists : public ApnScreenTest {
protected:
    // A missing button ends only this helper, as a fatal assertion leaves just the function it
    // stands in; the test itself goes on.
    void tapHomeButton(const std::string& image)
    {
        auto button = buttonShowing(*_home->view(), image);
        ASSERT_TRUE(button) << image;
        tapAndSettle(*button);
    }
    std::shared_ptr<MainApnSetController> settings() const { return top<MainApnSetController>(); }
    // Null while another screen is on top. The helpers below use the result unchecked, so call
    // them only with the settings showing.
    std::shared_ptr<ApnListViewController> list() const
    {
        auto shown = settings();
        return shown ? shown->listController() : nullptr;
    }
    std::shared_ptr<kit::TableViewCell> row(int index) const
    {
        return list()->tableView()->cellForRowAtIndexPath({ 0, index });
    }
    // Null when the row has no cell or its accessory is not a switch.
    std::shared_ptr<kit::Switch> switchOf(int index) const
    {
        auto cell = row(index);
        return cell ? std::dynamic_pointer_cast<kit::Switch>(cell->accessoryView()) : nullptr;
    }
    // Gives apn and switch state in the order on screen, asking the table for its cells anew on
    // each call.
    std::vector<std::pair<std::string, bool>> shownRecords() const
    {
        std::vector<std::pair<std::string, bool>> shown;
        int count = list()->tableView()->numberOfRowsInSection(0);
        for (int index = 0; index < count; ++index)
            shown.emplace_back(row(index)->detailTextLabel()->text(), switchOf(index)->isOn());
        return shown;
    }
    // Taps the middle of the segment in window coordinates, so the change comes through the
    // control as it would from a user.
    void selectSegment(int segment)
    {
        auto control = settings()->uiS();
        kit::Rect rect = control->rectForSegment(segment);
        sim().tap(control->convertPointToWindow(rect.center()));
        sim().settle();
    }
    // Saves an inactive record and, if asked, switches it on through the store. That activation
    // also opens an address, so tests with an active record start with one entry in _opener.
    void addRecord(ApnListKind kind, const std::string& desc, const std::string& apn, bool active = false)
    {
        ASSERT_TRUE(store().saveNewRecord(kind, ApnInfo { desc, apn, "", "", "NO", "", "0" }));
        if (active) {
            auto result = store().openInternetFile(kind, apn, true);
            ASSERT_EQ(result.outcome, ApnStore::SwitchOutcome::Switched);
        }
    }

    // The base class comes first, as showHome needs what it sets up.
    void SetUp() override
    {
        ApnScreenTest::SetUp();
        _home = showHome();
    }
    std::shared_ptr<RootViewController> _home;
};

TEST_F(ApnHomeAndLists, HomeIsSevenFixedRowsWithTheThreeButtonsInTheRowTheHeightGives)
{
    auto table = _home->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 7);
    EXPECT_FALSE(table->isScrollEnabled());
    EXPECT_EQ(table->separatorStyle(), kit::TableViewSeparatorStyle::None);
    // Rows are 55 points high, so row 3 starts at 3 * 55 = 165.
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 3 }), (kit::Rect { 0, 165, 320, 55 }));
    // 416 points under the navigation bar: the buttons sit in row 4.
    EXPECT_EQ(table->frame().height(), 416);
    auto buttonRow = table->cellForRowAtIndexPath({ 0, 4 });
    struct Expected {
        const char* image;
        kit::Rect frame;
        int tag;
    };
    // The frames overlap by 3 points: the left one ends at 28 + 100 = 128 and the middle one
    // starts at 125; likewise 205 against 202. The tags do not follow the order from left to
    // right, so code that uses them must not take them for positions.
    for (auto expected : { Expected { "button_left.png", { 28, 5, 100, 60 }, 1 },
             Expected { "button_middle.png", { 125, 5, 80, 60 }, 0 },
             Expected { "button_right.png", { 202, 5, 100, 60 }, 2 } }) {
        auto button = buttonShowing(*buttonRow, expected.image);
        ASSERT_TRUE(button) << expected.image;
        EXPECT_EQ(button->frame(), expected.frame) << expected.image;
        EXPECT_EQ(button->tag(), expected.tag) << expected.image;
        EXPECT_TRUE(button->currentTitle().empty());
    }
    // The bare prefix matches the images of all three buttons, so this finds a stray one of
    // whichever kind.
    for (int other : { 0, 1, 2, 3, 5, 6 })
        EXPECT_FALSE(buttonShowing(*table->cellForRowAtIndexPath({ 0, other }), "button_")) << other;

    struct RowCase {
        double height;
        bool tablet;
        int row;
    };
    // The row depends on the height and on whether the device is a tablet. On a phone the step
    // from row 4 to row 5 lies between 460 and 504 points. The results stay within the table's
    // rows 0 to 6.
    for (auto c : { RowCase { 416, false, 4 }, RowCase { 460, false, 4 }, RowCase { 504, false, 5 },
             RowCase { 99, false, 0 }, RowCase { 960, true, 6 } })
        EXPECT_EQ(RootViewController::buttonRowFor(c.height, c.tablet), c.row) << c.height;

    auto info = std::dynamic_pointer_cast<kit::Button>(barView(false));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frame().size, (kit::Size { 40, 30 }));
    EXPECT_EQ(_home->iconImageName(), "Icon-Small");
    EXPECT_EQ(_home->title(), "Dravix");
}

TEST_F(ApnHomeAndLists, QuickButtonsOnAFreshHandsetOpenTheSettingsOnTheirSegment)
{
    struct Case {
        const char* image;
        int segment;
        std::vector<std::pair<std::string, bool>> records;
    };
    // With no active record the left and right buttons have nothing to install, so they open the
    // settings on their list. The middle one opens the public list here as well.
    for (auto c : { Case { "button_left.png", 0, { { "ravelo", false }, { "tesmik", false } } },
             Case { "button_right.png", 1, {} },
             Case { "button_middle.png", 0, { { "ravelo", false }, { "tesmik", false } } } }) {
        tapHomeButton(c.image);
        ASSERT_TRUE(settings()) << c.image;
        EXPECT_EQ(settings()->title(), "APN设置");
        EXPECT_EQ(settings()->uiS()->selectedSegmentIndex(), c.segment) << c.image;
        auto records = shownRecords();
        // Sorted because the order of the rows is not part of what is checked.
        std::sort(records.begin(), records.end());
        EXPECT_EQ(records, c.records) << c.image;
        EXPECT_TRUE(_opener.opened().empty());
        EXPECT_EQ(takeAlert(), "");
        // The next case looks for its button on the home screen, so go back there first.
        tapAndSettle(*barView(true)); // "back.png"
        ASSERT_EQ(top<RootViewController>(), _home);
    }
    // The settings screen is made once and kept.
    EXPECT_TRUE(_home->mainAPNcontroller());
}

TEST_F(ApnHomeAndLists, SettingsScreenPlacesTheListBehindItsOwnViews)
{
    tapHomeButton("button_middle.png");
    auto shown = settings();
    ASSERT_TRUE(shown);
    EXPECT_EQ(list()->view()->frame(), (kit::Rect { 0, 52, 320, 420 }));
    // The first subview is drawn first, so the list lies behind the others.
    EXPECT_EQ(shown->view()->subviews().front(), list()->view());
    auto area = std::dynamic_pointer_cast<kit::ScrollView>(shown->view());
    ASSERT_TRUE(area);
    // The content is 280 points taller than the visible area, which leaves room to scroll.
    EXPECT_EQ(area->contentSize().height, area->frame().height() + 280);
    // Record rows 60 high, the add row 48 on the public list and 50 on the private one.
    EXPECT_EQ(list()->tableView()->rectForRowAtIndexPath({ 0, 1 }).height(), 60);
    EXPECT_EQ(list()->tableView()->rectForRowAtIndexPath({ 1, 0 }).height(), 48);
    auto add = buttonShowing(*list()->tableView()->cellForRowAtIndexPath({ 1, 0 }), "addAPNimg");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->frame(), (kit::Rect { 100, 10, 120, 30 }));
    EXPECT_EQ(add->buttonType(), kit::ButtonType::Custom);
    EXPECT_EQ(add->currentTitle(), " 新建APN");
    EXPECT_EQ(add->titleLabel()->font(), kit::Font::named("HelveticaNeue-Bold", 17));
    EXPECT_TRUE(add->titleLabel()->font().isBold());
    // Only the start of the image name is compared, as with the buttons.
    EXPECT_EQ(row(0)->imageView()->image().name().find("InternetTableRowImg"), 0u);

    selectSegment(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<IntranetViewController>(list()));
    EXPECT_EQ(list()->tableView()->rectForRowAtIndexPath({ 1, 0 }).height(), 50);
    add = buttonShowing(*list()->tableView()->cellForRowAtIndexPath({ 1, 0 }), "addAPNimg");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->frame(), (kit::Rect { 100, 12, 120, 30 }));
    EXPECT_EQ(add->buttonType(), kit::ButtonType::ContactAdd);

    // Every change of segment makes the list anew from the files as they are now.
    auto privateList = list();
    // Saved while the private list is showing. The public list can count three rows, the two
    // built-in ones and this, only if it is read from the files again.
    ASSERT_TRUE(store().saveNewRecord(ApnListKind::Internet, ApnInfo { "Later", "later.apn", "", "", "NO", "", "0" }));
    selectSegment(0);
    EXPECT_NE(list(), privateList);
    EXPECT_EQ(list()->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_FALSE(privateList->view()->superview()) << "the old list leaves the screen";
}

TEST_F(ApnHomeAndLists, TurningAPublicSwitchOnPublishesAndLeavesOneActive)
{
    // An active private record, so that the test can show that switching in the public list does
    // not touch it.
    addRecord(ApnListKind::Intranet, "Office", "corp", true);
    tapHomeButton("button_middle.png");
    auto before = shownRecords();
    ASSERT_EQ(before.size(), 2u);
    tapAndSettle(*switchOf(0));
    std::string first = before[0].first;
    // By the time firstPort() is read here it has moved on and stands two above the port in the
    // opened address.
    EXPECT_EQ(
        _opener.opened().back(), "http://127.0.0.1:" + std::to_string(firstPort() - 2) + "/" + first + ".mobileconfig");
    // The file holds the list's name and the record's description in brackets; a built-in
    // description is "Hexlyn3G-" followed by the apn.
    EXPECT_EQ(fileText("CurrentAPNFileName"), "公网(Hexlyn3G-" + first + ")");
    auto told = kit::ProgressHUD::HUDForView(*list()->view());
    ASSERT_TRUE(told);
    EXPECT_EQ(told->labelText(), BrowserNotice::askedText);

    // The other one now, after the reload the first is off.
    tapAndSettle(*switchOf(1));
    auto after = shownRecords();
    EXPECT_FALSE(after[0].second);
    EXPECT_TRUE(after[1].second);
    EXPECT_EQ(_opener.opened().size(), 3u); // the private activation made above, then these two
    // The private list is left alone.
    EXPECT_EQ(store().activeRecord(ApnListKind::Intranet), (ActiveApn { "corp", "Office" }));

    // Off publishes nothing and changes no other row.
    tapAndSettle(*switchOf(1));
    // Both switches are off now, yet the file checked below goes on naming the record switched on
    // last.
    EXPECT_EQ(shownRecords(),
        (std::vector<std::pair<std::string, bool>> { { after[0].first, false }, { after[1].first, false } }));
    EXPECT_EQ(_opener.opened().size(), 3u);
    EXPECT_EQ(fileText("CurrentAPNFileName"), "公网(Hexlyn3G-" + after[1].first + ")");
}

TEST_F(ApnHomeAndLists, ASwitchWithoutItsProfileOrRecordSaysSoAndStoresNothing)
{
    addRecord(ApnListKind::Intranet, "Office", "corp");
    struct Case {
        int segment;
        const char* gone;
        const char* message;
    };
    // A missing profile gives a different message in each list. A missing record has a third one,
    // though its profile is still there.
    for (auto c : { Case { 0, "ravelo.mobileconfig", "当前apn已被删除" },
             Case { 1, "corp.mobileconfig", "当前apn不存在" }, Case { 0, "internet_tesmik", "请检查您填写的apn" } }) {
        // The middle button opens the public list again, even after a case that left the settings
        // on the private one. The third case relies on this.
        tapHomeButton("button_middle.png");
        if (c.segment == 1)
            selectSegment(1);
        int index = 0;
        // Finds the row whose apn gives the removed file's name, either as the profile or as the
        // public record. For "corp.mobileconfig" that is the row showing "corp".
        while (row(index)->detailTextLabel()->text() + ".mobileconfig" != c.gone
            && std::string("internet_") + row(index)->detailTextLabel()->text() != c.gone)
            ++index;
        // Removed only after the list has been made, so that the row is still there to be tapped.
        std::filesystem::remove(documents() / c.gone);
        tapAndSettle(*switchOf(index));
        EXPECT_EQ(takeAlert(), c.message) << c.gone;
        EXPECT_TRUE(_opener.opened().empty()) << c.gone;
        EXPECT_FALSE(fileExists("CurrentAPNFileName")) << c.gone;
        // The tapped switch has to fall back to off, as nothing was activated.
        for (int shown = 0; shown < list()->tableView()->numberOfRowsInSection(0); ++shown)
            EXPECT_FALSE(switchOf(shown)->isOn()) << c.gone;
        tapAndSettle(*barView(true));
    }
}

TEST_F(ApnHomeAndLists, BuiltInRowsOfferNoDeleteInEitherListButOpenTheEditForm)
{
    // A private record that uses a built-in apn. It may not be deleted either, since the rule goes
    // by the apn and not by the list or the description.
    addRecord(ApnListKind::Intranet, "Mine", "tesmik");
    addRecord(ApnListKind::Intranet, "Other", "other");
    tapHomeButton("button_middle.png");
    for (int segment : { 0, 1 }) {
        selectSegment(segment);
        auto editButton = settings()->editButton();
        EXPECT_EQ(editButton->title(), "删除");
        // The right bar button turns delete mode on and off, and its title names what the next tap
        // will do.
        tapAndSettle(*barView(false));
        EXPECT_EQ(editButton->title(), "完成");
        ASSERT_TRUE(list()->tableView()->isEditing());
        for (int index = 0; index < list()->tableView()->numberOfRowsInSection(0); ++index) {
            std::string apn = row(index)->detailTextLabel()->text();
            bool builtIn = apn == "ravelo" || apn == "tesmik";
            // Compares both ways: a built-in row must not offer deletion, and another row must.
            EXPECT_EQ(row(index)->editingStyle() == kit::TableViewCellEditingStyle::Delete, !builtIn) << apn;
        }
        auto addRow = list()->tableView()->cellForRowAtIndexPath({ 1, 0 });
        EXPECT_EQ(addRow->editingStyle(), kit::TableViewCellEditingStyle::None);
        tapAndSettle(*barView(false));
        EXPECT_EQ(editButton->title(), "删除");
        EXPECT_FALSE(list()->tableView()->isEditing());
    }
    // A built-in row still opens the edit form with its values.
    selectSegment(0);
    std::string apn = row(0)->detailTextLabel()->text();
    tapAndSettle(*row(0)->textLabel());
    auto form = top<EditApnInfoController>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->field(1).text(), apn);
}

TEST_F(ApnHomeAndLists, DeletingTheActivePublicRecordSendsTheLeftButtonToTheSettings)
{
    addRecord(ApnListKind::Internet, "Work", "work.apn", true);
    // With an active record the left button re-installs it.
    tapHomeButton("button_left.png");
    EXPECT_EQ(top<RootViewController>(), _home);
    // One address from the activation in addRecord, one from the left button.
    ASSERT_EQ(_opener.opened().size(), 2u);
    EXPECT_EQ(_opener.opened()[1], "http://127.0.0.1:" + std::to_string(firstPort() - 2) + "/work.apn.mobileconfig");

    tapHomeButton("button_middle.png");
    tapAndSettle(*barView(false));
    // The row is looked up by its apn, as its place among the built-in ones is not fixed here.
    int index = 0;
    while (row(index)->detailTextLabel()->text() != "work.apn")
        ++index;
    auto cell = row(index);
    // Deleting takes two taps: the first on the editing control brings up the confirmation, the
    // second carries it out.
    tapAndSettle(*cell->editingControl());
    tapAndSettle(*cell->deleteConfirmationButton());
    EXPECT_FALSE(fileExists("internet_work.apn"));
    EXPECT_FALSE(fileExists("work.apn.mobileconfig"));
    EXPECT_EQ(list()->tableView()->numberOfRowsInSection(0), 2);
    tapAndSettle(*barView(true));

    // With its active record gone the public list has nothing to install, so the same button now
    // leads to the settings and opens no address.
    tapHomeButton("button_left.png");
    ASSERT_TRUE(settings());
    EXPECT_EQ(settings()->uiS()->selectedSegmentIndex(), 0);
    EXPECT_EQ(_opener.opened().size(), 2u);

    // The setting in force went with its record: the information screen names none.
    EXPECT_FALSE(fileExists("CurrentAPNFileName"));
    // On the home screen the right bar button opens the information screen, while on the settings
    // it is the delete button. Hence the way back first.
    navigation().popToRootViewControllerAnimated(false);
    sim().settle();
    tapAndSettle(*barView(false));
    auto info = top<SysInfoViewController>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sysInfoSection2Array().at(0), SysInfoViewController::noApnText);
}

// Deleting a record that is not the one in force leaves the setting alone.
TEST_F(ApnHomeAndLists, DeletingAnInactiveRecordKeepsTheSettingInForce)
{
    addRecord(ApnListKind::Internet, "Work", "work.apn", true);
    addRecord(ApnListKind::Internet, "Spare", "spare.apn");
    tapHomeButton("button_left.png");
    std::string inForce = fileText("CurrentAPNFileName");
    // The name in brackets is the record's description, "Work", not its apn "work.apn".
    EXPECT_EQ(inForce, "公网(Work)");
    tapHomeButton("button_middle.png");
    tapAndSettle(*barView(false));
    int index = 0;
    while (row(index)->detailTextLabel()->text() != "spare.apn")
        ++index;
    auto cell = row(index);
    tapAndSettle(*cell->editingControl());
    tapAndSettle(*cell->deleteConfirmationButton());
    EXPECT_FALSE(fileExists("internet_spare.apn"));
    EXPECT_EQ(fileText("CurrentAPNFileName"), inForce);
}

TEST_F(ApnHomeAndLists, QuickInstallOfAnActiveRecordWithoutItsProfileAlerts)
{
    addRecord(ApnListKind::Intranet, "Office", "corp", true);
    // The record stays active and only its profile is gone, so the button still tries to install
    // instead of opening the settings.
    std::filesystem::remove(documents() / "corp.mobileconfig");
    tapHomeButton("button_right.png");
    EXPECT_EQ(takeAlert(), "当前apn已被删除");
    EXPECT_EQ(top<RootViewController>(), _home);
    EXPECT_EQ(_opener.opened().size(), 1u); // only the activation made above
}

TEST_F(ApnHomeAndLists, EachHomeScreenSendsOneActivationRequest)
{
    // The request does not have to be out when showHome returns, so the main loop runs until it
    // has been counted.
    ASSERT_TRUE(runMainLoopUntil([&] { return activationRequests() == 1; }));
    // Screens pushed over it and returns to it send nothing more.
    tapHomeButton("button_middle.png");
    tapAndSettle(*barView(true));
    // Makes another home screen, whose own request brings the count from 1 to 2.
    showHome();
    ASSERT_TRUE(runMainLoopUntil([&] { return activationRequests() == 2; }));
}

TEST_F(ApnHomeAndLists, GoingToTheBackgroundStartsOneServerOnTheNextPort)
{
    struct Case {
        double remaining;
        bool listens;
    };
    // With 600 seconds of background time left the server starts; with 1 second it does not.
    for (auto c : { Case { 600, true }, Case { 1.0, false } }) {
        int port = firstPort();
        // The port must be free beforehand, or finding it taken later would not show that the
        // server took it.
        ASSERT_TRUE(loopbackPortIsFree(port));
        kit::Application::shared().setBackgroundTimeBudget(c.remaining);
        // What the shell calls on the selected stack's first screen.
        BackgroundListener& listener = *_home;
        listener.applicationDidEnterBackground();
        // The port may be probed only once the start has finished, otherwise the result would
        // depend on timing.
        _publisher->waitForBackgroundStart();
        EXPECT_EQ(!loopbackPortIsFree(port), c.listens) << c.remaining;
        EXPECT_EQ(firstPort(), port) << "the port is not advanced";
        if (c.listens)
            _publisher->openSafari("ravelo.mobileconfig"); // moves on to a free port for the next case
    }
}

TEST_F(ApnHomeAndLists, InformationButtonPushesTheKeptSystemInformation)
{
    tapAndSettle(*barView(false));
    auto info = top<SysInfoViewController>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title(), "关于我们");
    // The information screen has a navigation bar of its own and hides the shared one, so the way
    // back goes through info->navigationBar() and not barView.
    EXPECT_TRUE(navigation().isNavigationBarHidden());
    tapAndSettle(*info->navigationBar()->leftView());
    EXPECT_EQ(top<RootViewController>(), _home);
    EXPECT_FALSE(navigation().isNavigationBarHidden());
    tapAndSettle(*barView(false));
    // The same object comes back, so whatever the screen holds lives on between visits.
    EXPECT_EQ(top<SysInfoViewController>(), info);
}

} // namespace
