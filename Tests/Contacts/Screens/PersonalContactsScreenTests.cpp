/*
 * Exercises the personal contacts page against a development server, checking its buttons, counts
 * line, alerts, overlays and progress bar. The page counts when it appears, so a test either fills
 * the address book before showing the tab or pushes and pops a controller to make it count again.
 * Task callbacks reach the page once the main loop has run, and overlays expire as the virtual
 * clock advances, so each check depends on what was waited for or advanced before it. The last
 * test needs neither server nor page and posts progress notifications straight to a bar.
 */
#include "ContactsScreenTest.h"

#include "Contacts/Screens/ContactsProgressBar.h"
#include "Kit/Image.h"

namespace veltrane::testsupport {
namespace {

    // A snapshot of the page at one moment: it holds copies, so a later count does not alter what
    // was read.
    struct PageLayout {
        bool backup;
        bool restore;
        std::string countsLine;
    };

    // A button the page does not offer is a null pointer, so presence is read from the pointer
    // alone.
    PageLayout layoutOf(PersonalContactsController& page)
    {
        return { page.backupButton() != nullptr, page.restoreButton() != nullptr, page.countInfoLabel()->text() };
    }

    // The engine's counts decide the buttons: none without persons, backup for local ones, restore
    // once the server holds a version; the buttons and the counts line stack 16 points apart.
    TEST_F(ContactsScreenTest, ButtonsFollowTheCountsOnEveryAppearance)
    {
        showContactsTab();
        auto empty = layoutOf(personal());
        EXPECT_FALSE(empty.backup);
        EXPECT_FALSE(empty.restore);
        EXPECT_EQ(empty.countsLine, "本地:0, 云端:0");
        // With no buttons the line starts at 16 - 10 = 6, the same 10-point lift as under the
        // buttons below; the width leaves 16 points on either side.
        EXPECT_EQ(personal().countInfoLabel()->frame(), kit::Rect(16, 6, personal().view()->bounds().width() - 32, 16));

        // These go straight into the book while the page is showing, so its counts line stays out
        // of date until the next appearance.
        for (int i = 0; i < 5; ++i)
            addPerson("同事" + std::to_string(i), "王");
        // Away and back: the page counts again when it is about to appear.
        _navigation->pushViewController(std::make_shared<kit::ViewController>(), false);
        _navigation->popViewControllerAnimated(false);
        finishTasks();
        auto localOnly = layoutOf(personal());
        EXPECT_TRUE(localOnly.backup);
        EXPECT_FALSE(localOnly.restore);
        EXPECT_EQ(localOnly.countsLine, "本地:5, 云端:0");

        // Uploads the five persons without going through the page. The server then holds a
        // version, which is what brings the restore button in on the next count.
        ContactsDetector::detector().checkChangesAndPost();
        _navigation->pushViewController(std::make_shared<kit::ViewController>(), false);
        _navigation->popViewControllerAnimated(false);
        finishTasks();
        EXPECT_EQ(layoutOf(personal()).countsLine, "本地:5, 云端:5");

        auto backup = personal().backupButton();
        auto restore = personal().restoreButton();
        ASSERT_TRUE(backup && restore);
        double width = personal().view()->bounds().width();
        // The expected frames are built from the pictures' own sizes, so replacing a picture does
        // not break the test, while a changed gap or lost centring does.
        kit::Size backupSize = kit::Image::named("Backup.png").size();
        kit::Size restoreSize = kit::Image::named("Restore.png").size();
        EXPECT_EQ(backup->frame(), kit::Rect((width - backupSize.width) / 2, 16, backupSize.width, backupSize.height));
        double restoreTop = 16 + backupSize.height + 16;
        EXPECT_EQ(restore->frame(),
            kit::Rect((width - restoreSize.width) / 2, restoreTop, restoreSize.width, restoreSize.height));
        // The line is stacked like a third item, 16 points below the restore button, then lifted
        // by 10.
        EXPECT_EQ(personal().countInfoLabel()->frame().y(), restoreTop + restoreSize.height + 16 - 10);
    }

    // One row of the table below: `backup` picks the button to tap and, further down, the outcome
    // text and how long it should stay.
    struct ConfirmedTask {
        const char* name;
        bool backup;
        const char* title;
        const char* message;
        const char* confirm;
    };

    TEST_F(ContactsScreenTest, ConfirmationsStartTheirTaskOnlyWhenConfirmed)
    {
        // Uploading the only person first makes both buttons available and leaves the two sides
        // equal, so the backup finds nothing new and the restore's preview reads 0, 0 and 1.
        addPerson("一", "张");
        ContactsDetector::detector().checkChangesAndPost();
        showContactsTab();
        const ConfirmedTask tasks[] = {
            { "backup", true, "是否备份通讯录？", "", "确定备份" },
            // The restore asks with its preview: the one person here is the server's already.
            { "restore", false, "是否恢复通讯录？", "将新增0人，更新0人，1人保持不变", "确定恢复" },
        };
        for (const auto& task : tasks) {
            SCOPED_TRACE(task.name);
            auto button = task.backup ? personal().backupButton() : personal().restoreButton();
            ASSERT_TRUE(button);
            sim().tap(*button);
            // The restore's alert comes only after its preview has been worked out with the
            // server, so both kinds of alert are waited for rather than expected right after the
            // tap.
            waitFor([&] { return shownAlert() != nullptr; });
            auto alert = shownAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), task.title);
            EXPECT_EQ(alert->message(), task.message);
            EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "取消");
            // Cancelling comes first: neither task may be queued and no overlay may remain. The
            // second round then shows that the same question can still be asked and confirmed.
            ASSERT_TRUE(sim().tapText("取消"));
            sim().settle();
            EXPECT_FALSE(
                _loader->holdsTaskOfType(TaskTypeBackupContacts) || _loader->holdsTaskOfType(TaskTypeRestoreContacts));
            EXPECT_TRUE(overlaysOn(*personal().view()).empty());

            sim().tap(*(task.backup ? personal().backupButton() : personal().restoreButton()));
            waitFor([&] { return shownAlert() != nullptr; });
            ASSERT_TRUE(sim().tapText(task.confirm));
            sim().settle();
            finishTasks();
            // The outcome stays for 3 seconds (a backup with nothing new arrives as an error: 1.5).
            auto shown = overlaysOn(*personal().view());
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown.front()->mode(), kit::ProgressHUDMode::Text);
            EXPECT_EQ(shown.front()->detailsLabelText(), task.backup ? "备份已完成" : "恢复已完成");
            // Stops just short of the limit: 1.4 is under 1.5 and 2.9 under 3, even with the 0.05
            // that finishTasks advanced. The next 0.2 passes either limit, and the fade must also
            // end before the overlay leaves the view.
            sim().advance(task.backup ? 1.4 : 2.9);
            EXPECT_EQ(overlaysOn(*personal().view()).size(), 1u);
            sim().advance(0.2 + kit::ProgressHUD::fadeDuration);
            EXPECT_TRUE(overlaysOn(*personal().view()).empty());
        }
    }

    // While the engine runs, the overlay holds the progress bar; its fill follows every percentage.
    TEST_F(ContactsScreenTest, BackupShowsItsProgressAndThenTheChanges)
    {
        // The server gets 甲 and 乙; then 乙 is removed and three are added. The backup therefore
        // reports 3 new and 1 deleted, and both sides end at 2 - 1 + 3 = 4.
        addPerson("甲", "李");
        auto leaving = addPerson("乙", "李");
        ContactsDetector::detector().checkChangesAndPost();
        ASSERT_TRUE(_book->removePerson(leaving));
        for (const char* name : { "丙", "丁", "戊" })
            addPerson(name, "李");
        showContactsTab();

        // Pairs a notification's percentage with the fill's width at the moment it arrives, before
        // the bar has applied it.
        struct Sample {
            int percentage;
            double fillBefore;
        };
        std::vector<Sample> samples;
        std::vector<std::string> titles;
        // Registered before the backup starts, hence ahead of the bar that the backup brings up;
        // the order of the two decides what `fillBefore` means. It is declared after the vectors
        // it fills by reference, so it is destroyed before them.
        auto watch = NotificationCenter::defaultCenter().addObserver(
            ContactsDetector::progressNotification, [&](const Notification& note) {
                auto bar = personal().progressBar();
                if (!bar)
                    return;
                titles.push_back(bar->titleLabel()->text());
                samples.push_back(
                    { static_cast<int>(note.userInfo->find(ContactsDetector::progressKey)->integer().asSigned()),
                        bar->indicator()->frame().width() });
            });
        // Started on the loader with the page as its delegate, which skips the confirmation and
        // leaves only the progress and the outcome to check.
        _loader->backupPersonalContacts(personal().self<TaskDelegate>());
        _loader->waitUntilIdle();
        RunLoop::main().runPending();

        // Three samples give the loop below at least two pairs to compare. The full fill is 200
        // points wide, so a sample that follows 50 percent must find 100.
        ASSERT_GE(samples.size(), 3u);
        EXPECT_EQ(titles.front(), "正在备份...");
        EXPECT_EQ(samples.back().percentage, 100);
        // Observers run in the order they came: this one sees the fill the previous value left.
        for (std::size_t i = 1; i < samples.size(); ++i)
            EXPECT_DOUBLE_EQ(samples[i].fillBefore, samples[i - 1].percentage / 100.0 * 200) << "at " << i;

        auto shown = overlaysOn(*personal().view());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(
            shown.front()->detailsLabelText(), "备份成功\n您的本地通讯录已全部备份到云端\n云端新增:3\n云端删除:1\n");
        EXPECT_EQ(personal().countInfoLabel()->text(), "本地:4, 云端:4");
    }

    TEST_F(ContactsScreenTest, RestoreReportsWhatItAddedAndChanged)
    {
        // All three go to the server with this phone number. Removing two and changing the number
        // of the third makes the restore add 2, update 1 and leave 0 unchanged.
        auto kept = addPerson("一", "赵", "13900000001");
        auto lostA = addPerson("二", "赵");
        auto lostB = addPerson("三", "赵");
        ContactsDetector::detector().checkChangesAndPost();
        ASSERT_TRUE(_book->removePerson(lostA));
        ASSERT_TRUE(_book->removePerson(lostB));
        auto person = _book->personWithRecordId(kept);
        ASSERT_TRUE(person);
        person->setEntries(kABPersonPhoneProperty, { { kABPersonPhoneMobileLabel, PlistValue("13900000009") } });
        ASSERT_TRUE(_book->updatePerson(*person));
        showContactsTab();

        // The bar in the overlay while the task runs, as the first progress finds it.
        std::string barTitle;
        // Looks for the bar through the overlay's custom view, so it also proves where the bar
        // sits. Only the first title found is kept; notifications without a bar are passed over.
        auto watch = NotificationCenter::defaultCenter().addObserver(
            ContactsDetector::progressNotification, [&](const Notification&) {
                auto running = overlaysOn(*personal().view());
                auto bar = running.empty()
                    ? nullptr
                    : std::dynamic_pointer_cast<ContactsProgressBar>(running.front()->customView());
                if (bar && barTitle.empty())
                    barTitle = bar->titleLabel()->text();
            });
        sim().tap(*personal().restoreButton());
        // Checked before any waiting, since this overlay lasts only while the preview is being
        // fetched and is gone once the alert shows.
        EXPECT_EQ(overlaysOn(*personal().view()).front()->labelText(), "正在比较云端与本地...");
        waitFor([&] { return shownAlert() != nullptr; });
        // The preview's counts are the ones the restore then reports.
        EXPECT_EQ(shownAlert()->message(), "将新增2人，更新1人，0人保持不变");
        EXPECT_TRUE(overlaysOn(*personal().view()).empty());
        // Taken after the preview, so requests made by the page's count and by the preview are not
        // charged to the restore.
        auto statusAsked = statusQueries();
        ASSERT_TRUE(sim().tapText("确定恢复"));
        finishTasks();
        EXPECT_EQ(barTitle, "正在恢复...");
        // The version the preview downloaded is the one restored: nothing is fetched again.
        EXPECT_EQ(statusQueries(), statusAsked);
        // Counted over the whole test: the single download is the preview's.
        EXPECT_EQ(versionQueries(), 1u);

        auto shown = overlaysOn(*personal().view());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(
            shown.front()->detailsLabelText(), "恢复成功\n您的云端通讯录已全部恢复到本地\n本地新增:2\n本地更改:1\n");
        // The one person kept plus the two brought back; the changed one was updated in place, not
        // added a second time.
        EXPECT_EQ(_book->personCount(), 3);
    }

    TEST_F(ContactsScreenTest, CountingShowsItsOverlayAndAFailureItsText)
    {
        showContactsTab();
        // The delegate's methods are called directly, with no task running, so the overlay can be
        // inspected in the middle of a count.
        personal().taskStarted(TaskTypeContactsCount);
        auto counting = overlaysOn(*personal().view());
        ASSERT_EQ(counting.size(), 1u);
        EXPECT_EQ(counting.front()->labelText(), "正在获取云端数量信息...");

        personal().taskFinished(TaskTypeContactsCount, Error::system("没有服务器地址，请先加入系统"));
        auto shown = overlaysOn(*personal().view());
        // Still one overlay: the failure's text takes the place of the counting one instead of
        // stacking on it.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front()->detailsLabelText(), "没有服务器地址，请先加入系统");
        sim().advance(1.5 + kit::ProgressHUD::fadeDuration + 0.01);
        EXPECT_TRUE(overlaysOn(*personal().view()).empty());
    }

    TEST_F(ContactsScreenTest, AnEmptyBookSaysHowToFillIt)
    {
        showContactsTab();
        auto state = personal().stateView();
        ASSERT_TRUE(state);
        EXPECT_TRUE(kit::ViewQuery::isShown(*state));
        EXPECT_EQ(state->messageLabel()->text(), PersonalContactsController::emptyBookHint);
        // Nothing failed here, so there is nothing to ask again.
        EXPECT_FALSE(kit::ViewQuery::isShown(*state->retryButton()));
        EXPECT_GT(state->frame().y(), personal().countInfoLabel()->frame().maxY());

        addPerson("同事", "王");
        _navigation->pushViewController(std::make_shared<kit::ViewController>(), false);
        _navigation->popViewControllerAnimated(false);
        finishTasks();
        EXPECT_FALSE(personal().stateView()); // a book with someone in it needs no hint
    }

    // The base SetUp reads serverArguments() through the virtual call when it creates the session,
    // so overriding it is enough to have the server started with the fault.
    class CountFailsTest : public ContactsScreenTest {
    protected:
        std::vector<std::string> serverArguments() const override
        {
            return { "--fault", "/zefa/resource/addressbook?status=reset" };
        }
    };

    // The server's count failing takes nothing from the page: the book's own count shows, backing
    // up stays possible, and the line says why the server's side is unknown, with 重试.
    TEST_F(CountFailsTest, ThePageShowsTheLocalCountAndKeepsBackupPossible)
    {
        addPerson("同事", "王");
        showContactsTab();
        EXPECT_EQ(layoutOf(personal()).countsLine, "本地:1, 云端:未知");
        ASSERT_TRUE(personal().backupButton());
        EXPECT_FALSE(personal().restoreButton());
        auto state = personal().stateView();
        ASSERT_TRUE(state);
        EXPECT_TRUE(
            personal().stateView()->messageLabel()->text().starts_with(PersonalContactsController::countFailedPrefix));
        EXPECT_TRUE(kit::ViewQuery::isShown(*state->retryButton()));

        // The count made on appearance is already in the log, so the tap is measured as a
        // difference of one.
        auto asked = statusQueries();
        sim().tap(*state->retryButton());
        finishTasks();
        EXPECT_EQ(statusQueries(), asked + 1); // 重试 asked the server again
        EXPECT_EQ(layoutOf(personal()).countsLine, "本地:1, 云端:未知");
        // Lets the failure's passing text, which stays 1.5 seconds, run out before the button is
        // tapped.
        sim().advance(2);
        sim().tap(*personal().backupButton());
        sim().settle();
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "是否备份通讯录？");
    }

    TEST(ContactsProgressBarTest, FillFollowsProgressOnlyInsideAViewTree)
    {
        // There is no fixture to prepare the main loop, so the test binds it to its own thread.
        RunLoop::main().bindToCurrentThread();
        auto bar = ContactsProgressBar::initProgressBar("正在备份...");
        EXPECT_EQ(bar->frame(), kit::Rect(0, 0, 200, 60));
        EXPECT_EQ(bar->track()->frame(), kit::Rect(0, 50, 200, 15));
        EXPECT_TRUE(bar->activityIndicator()->isAnimating());
        EXPECT_EQ(bar->activityIndicator()->center(), (kit::Point { 100, 30 }));
        EXPECT_EQ(bar->indicator()->frame().size, (kit::Size { 0, 0 }));

        // Stands in for the engine: the bar knows progress only through this notification and its
        // key. The checks follow each post directly, so the bar must react within the call.
        auto post = [](int percentage) {
            NotificationCenter::defaultCenter().post(ContactsDetector::progressNotification, nullptr,
                PlistDictionary { { ContactsDetector::progressKey, PlistValue(percentage) } });
        };
        // The bar has no superview yet, so 50 percent leaves the fill at zero width.
        post(50);
        EXPECT_EQ(bar->indicator()->frame().width(), 0);

        auto overlay = kit::make<kit::View>(kit::Rect(0, 0, 320, 480));
        overlay->addSubview(bar);
        // Inside a view the fill takes its share of the 200-point track, 0.40 * 200 = 80, and the
        // track's height of 15.
        post(40);
        EXPECT_EQ(bar->indicator()->frame(), kit::Rect(0, 0, 80, 15));
        post(100);
        EXPECT_EQ(bar->indicator()->frame().width(), 200);

        // Once removed the bar ignores progress again: 10 percent would have drawn 20 points, but
        // the last fill of 200 stays.
        bar->removeFromSuperview();
        post(10);
        EXPECT_EQ(bar->indicator()->frame().width(), 200);
    }

} // namespace
} // namespace veltrane::testsupport
