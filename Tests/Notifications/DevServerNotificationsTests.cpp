// The notification feed and its read state across a restart, against a real veltrane-devserver.
#include "Notifications/NotificationDetailModel.h"
#include "Notifications/NotificationFeed.h"
#include "Notifications/NotificationReadState.h"
#include "Notifications/NotificationTasks.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/SystemUrlOpener.h"

#include "Support/DevServerSession.h"
#include "Support/TaskResultWaiter.h"

#include <gtest/gtest.h>

using namespace veltrane;
using testsupport::TaskResultWaiter;

TEST(DevServerNotifications, OpenedNoticeStaysReadAfterARestart)
{
    NotificationReadState::resetForTesting();
    NotificationTasks::install();
    testsupport::DevServerSession session;
    const auto& server = session.server();
    auto opener = std::make_shared<RecordingUrlOpener>();
    UrlOpener::setShared(opener);

    PlistValue openedId;
    std::size_t listSize = 0;
    {
        DataLoader loader(DataLoader::Startup::Quiet);
        ASSERT_TRUE(TaskResultWaiter::run([&](auto waiter) { loader.getNotificationList(waiter); }).isArray());
        auto list = loader.notificationArray();
        ASSERT_TRUE(list && list->size() >= 2);
        listSize = list->size();
        EXPECT_EQ(NotificationFeed::unreadCount(loader), static_cast<int>(listSize));

        // Open every notice until one with a survey: each is read from the moment it loads.
        bool surveyOpened = false;
        for (const auto& entry : *list) {
            NotificationDetailModel detail(loader, *entry.get("id"));
            auto result = TaskResultWaiter::run([&](auto waiter) { detail.load(waiter); });
            ASSERT_EQ(detail.taskFinished(result).outcome, NotificationDetailModel::Outcome::Rendered);
            openedId = *entry.get("id");
            if (detail.hasSurvey()) {
                EXPECT_TRUE(detail.openSurvey());
                surveyOpened = true;
                break;
            }
        }
        EXPECT_TRUE(surveyOpened);
        ASSERT_EQ(opener->opened().size(), 1u);
        EXPECT_EQ(opener->opened()[0].rfind(server.baseUrl() + "/zefa/survey/fillsurvey.seam?udid=", 0), 0u);
    }
    RunLoop::main().runPending();
    int readBefore = static_cast<int>(NotificationReadState::readIds().size());

    // A restart: the settings and the read state are read from disk again; the list is fetched anew.
    SettingsStore::shared().resetForTesting();
    NotificationReadState::resetForTesting();
    {
        DataLoader restarted(DataLoader::Startup::Quiet);
        EXPECT_EQ(NotificationFeed::unreadCount(restarted), 0); // no list until the first fetch ends
        ASSERT_TRUE(TaskResultWaiter::run([&](auto waiter) { restarted.getNotificationList(waiter); }).isArray());
        EXPECT_TRUE(NotificationReadState::hasReadNotification(openedId));
        EXPECT_EQ(NotificationFeed::unreadCount(restarted), static_cast<int>(listSize) - readBefore);
    }
    UrlOpener::setShared(std::make_shared<SystemUrlOpener>());
    NotificationReadState::resetForTesting();
}
