// The new-APN and edit forms: the checks in order, trimming, the port rules, the files an edit
// leaves behind, and what the new form shows after leaving.
#include "APNSwitch/Screens/ApnScreenTest.h"

#include "APNSwitch/Screens/ApnListViewController.h"
#include "APNSwitch/Screens/EditApnInfoController.h"
#include "APNSwitch/Screens/MainApnSetController.h"
#include "APNSwitch/Screens/NetworkViewController.h"
#include "Kit/Button.h"
#include "Kit/Switch.h"

using namespace veltrane;
using namespace veltrane::testsupport;

namespace {

// Drives the new and edit forms through taps and typing, then checks the alert, the controller
// stack and the files on disk. A test starts with the settings screen on top, opens a form from a
// list row, types into fields by row number, presses save and reads the stored record back. Rows 0
// to 5 are description, apn, user, password, proxy and port. The open helpers work only while the
// settings screen is on top, so a test that has a form open must go back before it opens another.
class ApnForms : public ApnScreenTest {
protected:
    // The base fixture has to be set up before a home screen can be made. Settling at the end lets
    // the push finish, so that settings() finds the settings screen on top.
    void SetUp() override
    {
        ApnScreenTest::SetUp();
        _homeScreen = showHome();
        _homeScreen->gotoMainApnSeting2(0);
        sim().settle();
    }
    std::shared_ptr<MainApnSetController> settings() const { return top<MainApnSetController>(); }
    void showSegment(int segment)
    {
        settings()->setDefaultSegmentValue(segment);
        sim().settle();
    }
    // Section 1 holds the row with the add button, section 0 the records. The result is null if
    // the tap did not bring a new-APN form to the top.
    std::shared_ptr<NetworkViewController> openNewForm(int segment = 0)
    {
        showSegment(segment);
        auto addRow = settings()->listController()->tableView()->cellForRowAtIndexPath({ 1, 0 });
        tapAndSettle(*kit::ViewQuery::findFirst<kit::Button>(*addRow));
        return top<NetworkViewController>();
    }
    // Finds the row by its apn, which the cell shows in its detail label, so the order of the
    // records does not matter. Without such a row the test is marked as failed and null comes
    // back, which callers must check.
    std::shared_ptr<EditApnInfoController> openEditForm(int segment, const std::string& apn)
    {
        showSegment(segment);
        auto list = settings()->listController();
        for (int row = 0; row < list->tableView()->numberOfRowsInSection(0); ++row) {
            auto cell = list->tableView()->cellForRowAtIndexPath({ 0, row });
            if (cell->detailTextLabel()->text() == apn) {
                tapAndSettle(*cell->textLabel());
                return top<EditApnInfoController>();
            }
        }
        ADD_FAILURE() << "no row for " << apn;
        return nullptr;
    }
    // Types into a row's field as a user does: a tap, the old text cleared, the new text typed.
    void typeInto(ApnFormController& form, int row, const std::string& text)
    {
        // The tap has to come first: type() names no field, so the text goes to whichever one has
        // the focus.
        auto& field = form.field(row);
        tapAndSettle(field);
        field.setText("");
        sim().type(text);
    }
    void pressSave() { tapAndSettle(*barView(false)); }
    // Reads the record from its file, not from the screen or the store, so it proves what was
    // really written. It is empty when there is no such record.
    std::optional<ApnInfo> savedRecord(ApnListKind kind, const std::string& apn) const
    {
        return ApnInfo::fromRecordText(fileText(ApnStore::recordFileName(kind, apn)));
    }

    std::shared_ptr<RootViewController> _homeScreen;
};

TEST_F(ApnForms, BothFormsShowSixLabelledFieldsAtTheirPlaces)
{
    auto form = openNewForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), "新建APN");
    const char* labels[] = { "描述:", "APN:", "用户:", "密码:", "代理服务器:", "服务器端口:" };
    const char* placeholders[]
        = { "请输入描述如:HexlynAPN", "请输入APN如:ravelo[必填]", "[可不填]", "[可不填]", "[可不填]", "[可不填]" };
    kit::KeyboardType keyboards[]
        = { kit::KeyboardType::Default, kit::KeyboardType::EmailAddress, kit::KeyboardType::EmailAddress,
              kit::KeyboardType::EmailAddress, kit::KeyboardType::EmailAddress, kit::KeyboardType::NumberPad };
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(form->label(row).text(), labels[row]);
        EXPECT_EQ(form->label(row).frame(), (kit::Rect { 8, 10, 80, 25 }));
        EXPECT_EQ(form->label(row).font(), kit::Font::boldSystemFont(14));
        auto& field = form->field(row);
        EXPECT_EQ(field.frame(), (kit::Rect { 85, 12, 220, 25 }));
        EXPECT_EQ(field.placeholder(), placeholders[row]);
        EXPECT_EQ(field.keyboardType(), keyboards[row]) << row;
        // Row 3 is the password, the one field with hidden text.
        EXPECT_EQ(field.isSecureTextEntry(), row == 3);
        EXPECT_EQ(field.returnKeyType(), kit::ReturnKeyType::Next);
        EXPECT_EQ(field.autocorrectionType(), kit::TextAutocorrection::No);
        EXPECT_EQ(field.autocapitalizationType(), kit::TextAutocapitalization::None);
    }
    EXPECT_FALSE(form->tableView()->allowsSelection());
    EXPECT_EQ(form->tableView()->separatorStyle(), kit::TableViewSeparatorStyle::None);
    EXPECT_EQ(form->tableView()->tableFooterView()->frame().height(), 100);

    // Back to the settings screen, since openEditForm looks for its row there.
    tapAndSettle(*barView(true));
    auto edit = openEditForm(0, "ravelo");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->title(), "编辑");
    EXPECT_EQ(edit->field(0).placeholder(), "");
    EXPECT_EQ(edit->field(1).placeholder(), "请输入APN如:ravelo[必填]");
    EXPECT_EQ(edit->field(1).returnKeyType(), kit::ReturnKeyType::Default);
    EXPECT_EQ(edit->field(0).text(), "Hexlyn3G-ravelo");
    EXPECT_EQ(edit->field(5).text(), "") << "a port of 0 shows empty";
}

TEST_F(ApnForms, ReturnMovesTheFocusRoundTheSixFields)
{
    auto form = openNewForm();
    tapAndSettle(form->field(0));
    // Six steps from row 0 end on it again: step 5 expects the port field, and step 6 gives 6 % 6
    // = 0, the description.
    for (int step = 1; step <= 6; ++step) {
        sim().pressReturn();
        sim().settle();
        EXPECT_TRUE(form->field(step % 6).isFirstResponder()) << step;
    }
}

TEST_F(ApnForms, TheThreeMessagesComeInOrderAndTheFormKeepsWhatWasTyped)
{
    struct Case {
        const char* desc;
        const char* apn;
        const char* message;
    };
    auto form = openNewForm();
    // The second case has both fields wrong, which shows that the description is checked before
    // the apn. Blanks, tabs and newlines alone count as empty. A slash gets its own message, as
    // the apn becomes part of file names, where a slash would separate directories.
    for (auto c : { Case { "", "", "请填写描述" }, Case { "   \t", "中文", "请填写描述" },
             Case { "Office", " \n ", "请填写apn" }, Case { "Office", "corp中.net", "APN不能输入中文" },
             Case { "Office", "a/b", ApnFormInput::unsafeApnMessage } }) {
        typeInto(*form, 0, c.desc);
        typeInto(*form, 1, c.apn);
        pressSave();
        EXPECT_EQ(takeAlert(), c.message) << c.desc << "|" << c.apn;
        EXPECT_EQ(top<NetworkViewController>(), form);
        // The field keeps the raw text, blanks included: trimming must not write back into the
        // form.
        EXPECT_EQ(form->field(1).text(), c.apn);
    }
    // The two are the built-in records, ravelo and tesmik.
    EXPECT_EQ(store().readApnInfoForTable(ApnListKind::Internet).size(), 2u) << "nothing was saved";
}

TEST_F(ApnForms, ANewRecordIsSavedTrimmedWithThePortRulesAndShownOnItsList)
{
    struct Case {
        int segment;
        ApnListKind kind;
        const char* port; // nullptr: the port field is never touched
        const char* savedPort;
    };
    // An untouched port is stored as "0", but one that was tapped and left empty is stored as "".
    // A typed port is stored as it is.
    for (auto c : { Case { 0, ApnListKind::Internet, nullptr, "0" }, Case { 1, ApnListKind::Intranet, "", "" },
             Case { 1, ApnListKind::Intranet, "8080", "8080" } }) {
        // Taken before the form opens, because afterwards settings() finds the fresh screen that
        // saving pushes, not this one.
        auto settingsBelow = settings();
        auto form = openNewForm(c.segment);
        ASSERT_TRUE(form);
        typeInto(*form, 0, "  Office VPN ");
        typeInto(*form, 1, " corp-1.example.net\n");
        // The ampersand has to survive the way into the record file and back.
        typeInto(*form, 3, "p&ss");
        if (c.port)
            typeInto(*form, 5, c.port);
        pressSave();
        EXPECT_EQ(takeAlert(), "");
        auto record = savedRecord(c.kind, "corp-1.example.net");
        ASSERT_TRUE(record) << c.segment;
        EXPECT_EQ(record->apnDesc, "Office VPN");
        EXPECT_EQ(record->pwd, "p&ss");
        EXPECT_EQ(record->port, c.savedPort);
        EXPECT_EQ(record->status, "NO");
        EXPECT_TRUE(fileExists("corp-1.example.net.mobileconfig"));
        // A fresh settings screen on the record's list, above the form; the one below stays.
        auto shown = settings();
        ASSERT_TRUE(shown);
        EXPECT_NE(shown, settingsBelow);
        EXPECT_EQ(shown->uiS()->selectedSegmentIndex(), c.segment);
        auto& stack = navigation().viewControllers();
        // Guards the two look-ups below, which count back from the top of the stack.
        ASSERT_GE(stack.size(), 3u);
        EXPECT_EQ(stack[stack.size() - 2], form);
        EXPECT_EQ(stack[stack.size() - 3], settingsBelow);
        // Puts the first settings screen back on top, where openNewForm of the next case needs it.
        navigation().popToViewController(settingsBelow.get(), false);
        sim().settle();
        // The cases use the same apn, and the last two also the same list. Without this the third
        // case could read the record of the second.
        std::filesystem::remove(documents() / ApnStore::recordFileName(c.kind, "corp-1.example.net"));
    }
}

TEST_F(ApnForms, ABackAfterAFailedSaveLeavesTheNextFormEmpty)
{
    auto form = openNewForm();
    typeInto(*form, 0, "Half");
    // The user is filled in as well, so that a value left over in an optional field would show up
    // in the record saved later.
    typeInto(*form, 2, "someone");
    pressSave();
    EXPECT_EQ(takeAlert(), "请填写apn");
    tapAndSettle(*barView(true));
    ASSERT_EQ(top<MainApnSetController>(), settings());

    auto again = openNewForm();
    // Being the same object, the form would still show the old text if nothing cleared it.
    ASSERT_EQ(again, form) << "the form is made once and reused";
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(again->field(row).text(), "") << row;
    typeInto(*again, 0, "Fresh");
    typeInto(*again, 1, "fresh.apn");
    pressSave();
    auto record = savedRecord(ApnListKind::Internet, "fresh.apn");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->user, "") << "only what was typed this time is stored";
    EXPECT_EQ(record->port, "0");
}

TEST_F(ApnForms, ASaveThatCannotBeWrittenSaysSoAndKeepsTheFormAndNothingOfIt)
{
    // An APN whose profile's file name is longer than a file system allows.
    const std::string tooLong(250, 'a');
    auto form = openNewForm();
    typeInto(*form, 0, "Long");
    typeInto(*form, 1, tooLong);
    pressSave();
    EXPECT_EQ(takeAlert(), ApnFormController::saveFailedMessage);
    EXPECT_EQ(top<NetworkViewController>(), form) << "the form stays open";
    EXPECT_EQ(form->field(1).text(), tooLong);
    // The record's own file name is too long as well: "internet_" and 250 letters make 259
    // characters, where common file systems stop at 255.
    EXPECT_FALSE(savedRecord(ApnListKind::Internet, tooLong));
    tapAndSettle(*barView(true));
    ASSERT_EQ(top<MainApnSetController>(), settings());

    // The second half edits an existing record to the same overlong apn. If the old files were
    // removed before the new ones were written, the failure would lose the record.
    ASSERT_TRUE(store().saveNewRecord(ApnListKind::Intranet, ApnInfo { "Corp", "corp.a", "u", "p", "NO", "", "0" }));
    auto edit = openEditForm(1, "corp.a");
    ASSERT_TRUE(edit);
    typeInto(*edit, 1, tooLong);
    pressSave();
    EXPECT_EQ(takeAlert(), ApnFormController::saveFailedMessage);
    auto kept = savedRecord(ApnListKind::Intranet, "corp.a");
    ASSERT_TRUE(kept) << "the record edited stays as it was";
    EXPECT_EQ(kept->user, "u");
}

TEST_F(ApnForms, AnEditFromAToBLeavesNoFilesOfA)
{
    ASSERT_TRUE(store().saveNewRecord(ApnListKind::Intranet, ApnInfo { "Corp", "corp.a", "u", "p", "NO", "", "0" }));
    // A public record sharing the `apn` shares the profile too.
    ASSERT_TRUE(store().saveNewRecord(ApnListKind::Internet, ApnInfo { "Pub", "corp.a", "", "", "NO", "", "0" }));
    auto form = openEditForm(1, "corp.a");
    ASSERT_TRUE(form);
    // The form remembers the apn it was opened with; field 1 holds the new one by the time of
    // saving.
    EXPECT_EQ(form->oldApn(), "corp.a");
    typeInto(*form, 1, "corp.b");
    typeInto(*form, 5, "");
    pressSave();
    EXPECT_EQ(takeAlert(), "");
    EXPECT_FALSE(fileExists("apninfo_corp.a"));
    // Record files carry a prefix for their list, but the profile is named by the apn alone. It
    // goes with the edited record even though the public record of that apn stays.
    EXPECT_FALSE(fileExists("corp.a.mobileconfig"));
    EXPECT_TRUE(fileExists("internet_corp.a")) << "the public record stays";
    auto record = savedRecord(ApnListKind::Intranet, "corp.b");
    ASSERT_TRUE(record);
    // A field that was not touched keeps its stored value through the edit.
    EXPECT_EQ(record->user, "u");
    EXPECT_EQ(record->port, "0") << "a cleared port is 0 again on the edit form";
    EXPECT_TRUE(fileExists("corp.b.mobileconfig"));
    // The form closed itself; a fresh settings screen shows the private list.
    EXPECT_FALSE(top<EditApnInfoController>());
    ASSERT_TRUE(settings());
    EXPECT_EQ(settings()->uiS()->selectedSegmentIndex(), 1);
    // Unlike the new form, which stays in the stack under the fresh settings screen, the edit form
    // has to be gone from it entirely.
    for (auto& controller : navigation().viewControllers())
        EXPECT_NE(controller, form);
}

TEST_F(ApnForms, SavingAnEditOfTheActiveRecordTurnsItsSwitchOff)
{
    // The record must be active first, or the switches would be off without the save having done
    // anything.
    ASSERT_EQ(
        store().openInternetFile(ApnListKind::Internet, "tesmik", true).outcome, ApnStore::SwitchOutcome::Switched);
    auto form = openEditForm(0, "tesmik");
    ASSERT_TRUE(form);
    typeInto(*form, 0, "Renamed");
    pressSave();
    auto list = settings()->listController();
    for (int row = 0; row < list->tableView()->numberOfRowsInSection(0); ++row) {
        auto cell = list->tableView()->cellForRowAtIndexPath({ 0, row });
        auto toggle = std::dynamic_pointer_cast<kit::Switch>(cell->accessoryView());
        EXPECT_FALSE(toggle->isOn()) << cell->detailTextLabel()->text();
    }
    EXPECT_EQ(savedRecord(ApnListKind::Internet, "tesmik")->apnDesc, "Renamed");
    // The file holds the list's name with the description in brackets. It keeps the old
    // description, so neither the renaming nor the switching off rewrites it.
    EXPECT_EQ(fileText("CurrentAPNFileName"), "公网(Hexlyn3G-tesmik)") << "the current setting still names it";
}

} // namespace
