// The bell, the notification list and the detail screen, driven by a finger against a real
// veltrane-devserver.
#include "News/Screens/NewsItemView.h"
#include "Notifications/NotificationReadState.h"
#include "Notifications/Screens/MessageView.h"
#include "Notifications/Screens/NotificationDetailController.h"
#include "Notifications/Screens/NotificationListController.h"
#include "Notifications/Screens/NotificationScreens.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/SystemUrlOpener.h"
#include "Widgets/BrowserNotice.h"

#include "Support/ScreenTest.h"
#include "Support/TaskResultWaiter.h"

#include "Kit/Application.h"
#include "Kit/ProgressHUD.h"

#include <gtest/gtest.h>

using namespace veltrane;
using kit::ViewQuery::findAll;
using kit::ViewQuery::findFirst;
using kit::ViewQuery::findWithText;

namespace {

class NotificationScreensTest : public testsupport::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        NotificationReadState::resetForTesting();
        opener = std::make_shared<RecordingUrlOpener>();
        UrlOpener::setShared(opener);
        BaseController::setHooks(NotificationScreens::baseControllerHooks(*loader));
    }
    void TearDown() override
    {
        ScreenTest::TearDown();
        BaseController::setHooks({});
        UrlOpener::setShared(std::make_shared<SystemUrlOpener>());
        NotificationReadState::resetForTesting();
    }

    PlistArray fetchList()
    {
        auto result = testsupport::TaskResultWaiter::run([&](auto waiter) { loader->getNotificationList(waiter); });
        return result.array() ? *result.array() : PlistArray {};
    }

    std::shared_ptr<NotificationDetailController> openDetail(const PlistValue& id)
    {
        auto detail = kit::make<NotificationDetailController>(id, *loader);
        detail->setHidesBottomBarWhenPushed(true);
        navigation().pushViewController(detail, true);
        return detail;
    }

    static const PlistValue& idOf(const PlistValue& entry) { return *entry.get("id"); }
    static std::string text(const PlistValue& entry, const char* key) { return entry.get(key)->text(); }

    std::shared_ptr<RecordingUrlOpener> opener;
};

TEST_F(NotificationScreensTest, BellCountsUnreadNoticesAndRecountsOnceTheListGoes)
{
    PlistArray list = fetchList();
    ASSERT_GE(list.size(), 4u);
    NotificationReadState::setReadNotification(idOf(list[0]));
    NotificationReadState::setReadNotification(idOf(list[1]));
    int unread = static_cast<int>(list.size()) - 2;

    auto root = kit::make<BaseController>();
    show(root);
    auto bell = std::dynamic_pointer_cast<MessageView>(root->bellView());
    ASSERT_TRUE(bell);
    EXPECT_FALSE(bell->badgeView()->isHidden());
    EXPECT_EQ(bell->countLabel()->text(), std::to_string(unread));

    sim().tap(*bell->button());
    sim().settle();
    auto listScreen = std::dynamic_pointer_cast<NotificationListController>(navigation().topViewController());
    ASSERT_TRUE(listScreen);
    EXPECT_EQ(listScreen->title(), "通知公告");
    auto& table = *listScreen->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), static_cast<int>(list.size()));
    auto readRow = table.cellForRowAtIndexPath({ 0, 0 });
    auto unreadRow = table.cellForRowAtIndexPath({ 0, 2 });
    EXPECT_EQ(readRow->imageView()->image().name(), "Read.png");
    EXPECT_EQ(unreadRow->imageView()->image().name(), "Unread.png");
    EXPECT_EQ(unreadRow->textLabel()->text(), text(list[2], "title"));
    EXPECT_EQ(
        unreadRow->detailTextLabel()->text(), "发布者：" + text(list[2], "origin") + " 时间：" + text(list[2], "date"));
    EXPECT_EQ(table.frame().height(), listScreen->view()->bounds().height() - 49);

    sim().tap(*unreadRow);
    ASSERT_TRUE(waitFor([&] {
        auto detail = std::dynamic_pointer_cast<NotificationDetailController>(navigation().topViewController());
        return detail && detail->itemView();
    }));
    // Back on the detail's way out, the list shows the notice as read; the bells wait for the list.
    navigation().popViewControllerAnimated(true);
    sim().settle();
    EXPECT_EQ(table.cellForRowAtIndexPath({ 0, 2 })->imageView()->image().name(), "Read.png");
    EXPECT_EQ(bell->countLabel()->text(), std::to_string(unread));

    listScreen.reset();
    navigation().popViewControllerAnimated(true);
    sim().settle();
    RunLoop::main().runPending();
    EXPECT_EQ(bell->countLabel()->text(), std::to_string(unread - 1));
}

TEST_F(NotificationScreensTest, MarkAllReadEmptiesTheBellAndTheIconBadgeAndIsSavedAsOpeningEachWouldBe)
{
    PlistArray list = fetchList();
    ASSERT_GE(list.size(), 3u);
    NotificationReadState::setReadNotification(idOf(list[1]));
    kit::Application::shared().setApplicationIconBadgeNumber(5);

    auto root = kit::make<BaseController>();
    show(root);
    auto bell = std::dynamic_pointer_cast<MessageView>(root->bellView());
    sim().tap(*bell->button());
    sim().settle();
    auto listScreen = std::dynamic_pointer_cast<NotificationListController>(navigation().topViewController());
    ASSERT_TRUE(listScreen);
    auto button = findWithText(*_window, NotificationListController::markAllReadTitle);
    ASSERT_TRUE(button);
    EXPECT_TRUE(listScreen->markAllReadItem()->isEnabled());

    // A bell on screen while the list shows.
    auto onScreen = MessageView::messageView(*loader);
    _window->addSubview(onScreen);
    EXPECT_FALSE(onScreen->badgeView()->isHidden());

    sim().tap(*button);
    sim().settle();
    EXPECT_TRUE(onScreen->badgeView()->isHidden());
    EXPECT_EQ(kit::Application::shared().applicationIconBadgeNumber(), 0);
    EXPECT_FALSE(listScreen->markAllReadItem()->isEnabled());
    auto& table = *listScreen->tableView();
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row)
        EXPECT_EQ(table.cellForRowAtIndexPath({ 0, row })->imageView()->image().name(), "Read.png") << row;
    // The bell under the list counts 0 as soon as it is back.
    listScreen.reset();
    navigation().popViewControllerAnimated(true);
    sim().settle();
    EXPECT_TRUE(bell->badgeView()->isHidden());
    onScreen->removeFromSuperview();

    // The file holds the one read before, then the rest in list order, as opening them would write.
    PlistArray expected { idOf(list[1]) };
    for (std::size_t index = 0; index < list.size(); ++index)
        if (index != 1)
            expected.push_back(idOf(list[index]));
    NotificationReadState::resetForTesting();
    EXPECT_EQ(NotificationReadState::readIds(), expected);
}

TEST_F(NotificationScreensTest, BadgeHidesAtZeroAndTheBellListensOnlyWhileInAView)
{
    PlistArray list = fetchList();
    auto bell = MessageView::messageView(*loader);
    EXPECT_EQ(bell->frame(), (kit::Rect { 0, 0, 40, 40 }));
    EXPECT_FALSE(bell->isObserving());

    auto holder = kit::make<kit::View>(kit::Rect { 0, 0, 100, 100 });
    holder->addSubview(bell);
    EXPECT_TRUE(bell->isObserving());
    EXPECT_FALSE(bell->badgeView()->isHidden());
    EXPECT_EQ(bell->countLabel()->text(), std::to_string(list.size()));
    kit::Point badge = bell->badgeView()->center();
    EXPECT_EQ(bell->countLabel()->center(), (kit::Point { badge.x - 1, badge.y - 1 }));
    EXPECT_EQ(badge, (kit::Point { bell->button()->frame().maxX(), bell->button()->frame().minY() }));

    for (const auto& entry : list)
        NotificationReadState::setReadNotification(idOf(entry));
    fetchList(); // the finished list task is what makes the bells recount
    EXPECT_TRUE(bell->badgeView()->isHidden());
    EXPECT_EQ(bell->countLabel()->text(), "");

    bell->removeFromSuperview();
    EXPECT_FALSE(bell->isObserving());
    holder->addSubview(bell);
    EXPECT_TRUE(bell->isObserving());
}

TEST_F(NotificationScreensTest, DetailShowsTheNoticeAtFont14AndTheSurveyButtonOnlyWithASurvey)
{
    PlistArray list = fetchList();
    show(kit::make<BaseController>());
    int surveys = 0;
    for (const auto& entry : list) {
        SCOPED_TRACE(text(entry, "title"));
        auto detail = openDetail(idOf(entry));
        EXPECT_TRUE(NotificationReadState::hasReadNotification(idOf(entry))); // read before the answer
        ASSERT_TRUE(waitFor([&] { return detail->itemView() != nullptr; }));
        auto item = detail->itemView();
        EXPECT_EQ(detail->title(), "通知公告");
        EXPECT_EQ(item->titleLabel->text(), text(entry, "title"));
        EXPECT_EQ(item->authorLabel->text(), text(entry, "origin") + "  " + text(entry, "date"));
        EXPECT_EQ(item->fontSize(), 14);
        EXPECT_EQ(item->titleLabel->font(), kit::Font::boldSystemFont(18));
        EXPECT_EQ(item->frame(), detail->view()->bounds());
        EXPECT_TRUE(findAll<kit::ProgressHUD>(*detail->view()).empty());

        auto button = detail->surveyButton();
        EXPECT_EQ(button != nullptr, detail->model().hasSurvey());
        if (button) {
            ++surveys;
            kit::Rect bounds = detail->view()->bounds();
            EXPECT_EQ(button->currentTitle(), "开始测试");
            EXPECT_EQ(button->center(), (kit::Point { bounds.width() / 2, bounds.height() - 60 }));
            EXPECT_EQ(button->frame().size, kit::Image::named("Test.png").size());
            sim().tap(*button);
            ASSERT_EQ(opener->opened().size(), 1u);
            EXPECT_NE(opener->opened()[0].find("/zefa/survey/fillsurvey.seam?udid="), std::string::npos);
            EXPECT_EQ(overlayText(*detail->view()), BrowserNotice::askedText);
        }
        navigation().popViewControllerAnimated(false);
        sim().settle();
    }
    EXPECT_EQ(surveys, 1); // the demo data holds one survey
}

TEST_F(NotificationScreensTest, WithTheServerGoneTheNextStartCountsAndListsTheLastNotices)
{
    PlistArray seen = fetchList();
    NotificationReadState::setReadNotification(idOf(seen[0]));
    restartWithTheServerGone();
    BaseController::setHooks(NotificationScreens::baseControllerHooks(*loader));

    auto root = kit::make<BaseController>();
    show(root);
    auto bell = std::dynamic_pointer_cast<MessageView>(root->bellView());
    ASSERT_TRUE(bell);
    EXPECT_EQ(bell->countLabel()->text(), std::to_string(seen.size() - 1));
    sim().tap(*bell->button());
    sim().settle();
    auto list = std::dynamic_pointer_cast<NotificationListController>(navigation().topViewController());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), static_cast<int>(seen.size()));
    EXPECT_EQ(list->tableView()->cellForRowAtIndexPath({ 0, 1 })->textLabel()->text(), text(seen[1], "title"));
    EXPECT_EQ(list->tableView()->cellForRowAtIndexPath({ 0, 0 })->imageView()->image().name(), "Read.png");
}

class SlowNotificationScreensTest : public NotificationScreensTest {
protected:
    std::optional<std::vector<std::string>> serverArguments() const override
    {
        return std::vector<std::string> { "--fault", "/zefa/resource/notificationSurvey=delay:3" };
    }
};

TEST_F(SlowNotificationScreensTest, LeavingTheDetailBeforeItsAnswerShowsNothingAfterwards)
{
    show(kit::make<BaseController>());
    std::weak_ptr<NotificationDetailController> gone;
    {
        auto detail = openDetail(PlistValue(std::string("1")));
        gone = detail;
        // The request is on its way (the server holds every answer for three seconds) when the screen goes.
        ASSERT_TRUE(loader->holdsTaskOfType(TaskTypeNotificationDetail));
        navigation().popViewControllerAnimated(true);
    }
    sim().settle();
    EXPECT_TRUE(gone.expired());
    waitForIdle();
    EXPECT_TRUE(findAll<NewsItemView>(*_window).empty());
    EXPECT_TRUE(findAll<kit::ProgressHUD>(*_window).empty());
    EXPECT_TRUE(NotificationReadState::hasReadNotification(PlistValue(std::string("1"))));
}

class UnjoinedNotificationScreensTest : public NotificationScreensTest {
protected:
    std::optional<std::vector<std::string>> serverArguments() const override { return std::nullopt; }
};

TEST_F(UnjoinedNotificationScreensTest, ADetailWithoutAServerShowsTheReasonAndStaysEmpty)
{
    show(kit::make<BaseController>());
    auto detail = openDetail(PlistValue(std::string("7")));
    ASSERT_TRUE(waitFor(
        [&] { return kit::ViewQuery::findWithText(*detail->view(), "没有服务器地址，请先加入系统") != nullptr; }));
    EXPECT_EQ(detail->itemView(), nullptr);
    EXPECT_TRUE(NotificationReadState::hasReadNotification(PlistValue(std::string("7"))));
    sim().advance(2.5);
    EXPECT_EQ(kit::ViewQuery::findWithText(*detail->view(), "没有服务器地址，请先加入系统"), nullptr);
}

} // namespace
