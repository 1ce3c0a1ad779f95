#include "Core/SettingsStore.h"
#include "Notifications/NotificationDetailModel.h"
#include "Notifications/NotificationFeed.h"
#include "Notifications/NotificationReadState.h"
#include "Notifications/NotificationTasks.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/RunLoop.h"
#include "Platform/Sandbox.h"
#include "Platform/SystemUrlOpener.h"

#include "Support/LoopbackServer.h"
#include "Support/MainLoopWait.h"
#include "Support/TaskResultWaiter.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace veltrane;

namespace {

PlistArray noticesWithIds(std::initializer_list<PlistValue> ids)
{
    PlistArray list;
    for (const auto& id : ids)
        list.push_back(PlistDictionary {
            { "id", id }, { "title", "通知" }, { "origin", "行政部" }, { "date", "2024-05-01 09:00" } });
    return list;
}

class ReadStateTest : public ::testing::Test {
protected:
    void SetUp() override { NotificationReadState::resetForTesting(); }
    void TearDown() override { NotificationReadState::resetForTesting(); }
    std::optional<PlistValue> fileContents()
    {
        return PlistValue::readFile(Sandbox::cachesDirectory() / NotificationReadState::fileName);
    }

    testsupport::TemporaryHome _home;
};

} // namespace

TEST_F(ReadStateTest, UnreadCountComparesIdsAsPropertyListValues)
{
    NotificationReadState::setReadNotification(PlistValue("b"));
    NotificationReadState::setReadNotification(PlistValue(7));
    struct Case {
        PlistArray list;
        int unread;
    } cases[] = {
        { noticesWithIds({ "a", "b", "c" }), 2 },
        { noticesWithIds({ "a", "a", "b" }), 2 }, // an unread id listed twice counts twice
        { noticesWithIds({ PlistValue("7") }), 1 }, // the text 7 is not the number 7
        { noticesWithIds({ PlistValue(7), PlistValue("b") }), 0 },
        { PlistArray { PlistDictionary { { "title", "no id" } } }, 1 },
        { PlistArray {}, 0 },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(NotificationFeed::unreadCount(&testCase.list), testCase.unread);
    EXPECT_EQ(NotificationFeed::unreadCount(static_cast<const PlistArray*>(nullptr)), 0);
    EXPECT_EQ(NotificationFeed::badgeText(2), "2");
    EXPECT_EQ(NotificationFeed::badgeText(0), "");
}

TEST_F(ReadStateTest, OpeningTwiceStoresTheIdOnceAndSurvivesARestart)
{
    NotificationReadState::setReadNotification(PlistValue("n1"));
    NotificationReadState::setReadNotification(PlistValue(2));
    NotificationReadState::setReadNotification(PlistValue("n1"));
    EXPECT_EQ(fileContents(), PlistValue(PlistArray { PlistValue("n1"), PlistValue(2) }));

    NotificationReadState::resetForTesting(); // a new process reads the file again
    EXPECT_TRUE(NotificationReadState::hasReadNotification(PlistValue("n1")));
    EXPECT_TRUE(NotificationReadState::hasReadNotification(PlistValue(2)));
    EXPECT_FALSE(NotificationReadState::hasReadNotification(PlistValue("2")));
}

TEST_F(ReadStateTest, UnreadableFileStartsEmptyAndIsReplacedOnTheNextWrite)
{
    std::ofstream(Sandbox::cachesDirectory() / NotificationReadState::fileName) << "garbage";
    EXPECT_FALSE(NotificationReadState::hasReadNotification(PlistValue("x")));
    NotificationReadState::setReadNotification(PlistValue("x"));
    EXPECT_EQ(fileContents(), PlistValue(PlistArray { PlistValue("x") }));
    // The unreadable file is kept beside it, as it was.
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(Sandbox::cachesDirectory()))
        if (entry.path().filename().string().starts_with("ReadStatus.plist.unreadable-")) {
            std::ifstream kept(entry.path());
            aside.push_back(std::string(std::istreambuf_iterator<char>(kept), {}));
        }
    EXPECT_EQ(aside, std::vector<std::string> { "garbage" });

    // A cleared caches directory makes every notice unread again.
    std::filesystem::remove_all(Sandbox::cachesDirectory());
    NotificationReadState::resetForTesting();
    EXPECT_FALSE(NotificationReadState::hasReadNotification(PlistValue("x")));
}

namespace {

// A notification server: a list of three notices, details with and without a survey, and a
// list answer that can be switched to a dictionary.
class NotificationServerTest : public ReadStateTest {
protected:
    void SetUp() override
    {
        ReadStateTest::SetUp();
        RunLoop::main().bindToCurrentThread();
        SettingsStore::shared().resetForTesting();
        NotificationTasks::install();
        UrlOpener::setShared(_opener);
        _server.server().Get(
            "/zefa/resource/notificationSurvey", [this](const httplib::Request& request, httplib::Response& response) {
                if (!request.has_param("id")) {
                    response.set_content(_listIsDictionary ? PlistValue(PlistDictionary { { "id", "x" } }).toXml()
                                                           : PlistValue(noticesWithIds({ "a", "b", "c" })).toXml(),
                        "text/xml");
                    return;
                }
                std::string id = request.get_param_value("id");
                PlistDictionary detail { { "title", "放假通知 " + id }, { "body", "正文" }, { "origin", "人事部" },
                    { "date", "2024-05-01" }, { "surveyid", id == "b" ? "S&1" : "" } };
                response.set_content(PlistValue(detail).toXml(), "text/xml");
            });
        _server.start();
        SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(_server.baseUrl()));
    }
    void TearDown() override
    {
        _loader.waitUntilIdle();
        RunLoop::main().runPending();
        UrlOpener::setShared(std::make_shared<SystemUrlOpener>());
        SettingsStore::shared().resetForTesting();
        ReadStateTest::TearDown();
    }
    void fetchList()
    {
        testsupport::TaskResultWaiter::run([this](auto waiter) { _loader.getNotificationList(waiter); });
    }
    NotificationDetailModel::Change open(NotificationDetailModel& detail)
    {
        return detail.taskFinished(testsupport::TaskResultWaiter::run([&](auto waiter) { detail.load(waiter); }));
    }

    testsupport::LoopbackServer _server;
    std::shared_ptr<RecordingUrlOpener> _opener = std::make_shared<RecordingUrlOpener>();
    DataLoader _loader { DataLoader::Startup::Quiet };
    bool _listIsDictionary = false;
};

} // namespace

TEST_F(NotificationServerTest, BellsRecountOnEveryListTaskAndAWrongAnswerKeepsTheList)
{
    std::vector<int> counts;
    auto token = NotificationFeed::observeChanges([&] { counts.push_back(NotificationFeed::unreadCount(_loader)); });
    EXPECT_EQ(NotificationFeed::unreadCount(_loader), 0); // no list yet
    NotificationReadState::setReadNotification(PlistValue("b"));
    fetchList();
    _listIsDictionary = true;
    fetchList();
    EXPECT_EQ(counts, (std::vector<int> { 2, 2 }));
    token.reset();
    fetchList();
    EXPECT_EQ(counts.size(), 2u);
}

TEST_F(NotificationServerTest, OpeningANoticeMarksItReadAndOffersItsSurvey)
{
    fetchList();
    NotificationDetailModel detail(_loader, PlistValue("b"));
    auto change = open(detail);
    EXPECT_EQ(change.outcome, NotificationDetailModel::Outcome::Rendered);
    EXPECT_TRUE(NotificationReadState::hasReadNotification(PlistValue("b")));
    EXPECT_EQ(NotificationFeed::unreadCount(_loader), 2);
    auto item = detail.newsItem();
    EXPECT_EQ(item.title, "放假通知 b");
    EXPECT_EQ(item.description, "正文");
    EXPECT_EQ(item.source, "人事部");
    EXPECT_EQ(item.pubDate, "2024-05-01");
    EXPECT_FALSE(item.iconUrl);
    ASSERT_TRUE(detail.hasSurvey());
    EXPECT_TRUE(detail.openSurvey());
    EXPECT_EQ(_opener->opened(), std::vector<std::string> { DataLoader::getSurveyUrl("S&1").value() });
    EXPECT_NE(_opener->opened()[0].find("surveyuuid=S%261"), std::string::npos);

    NotificationDetailModel withoutSurvey(_loader, PlistValue("a"));
    open(withoutSurvey);
    EXPECT_FALSE(withoutSurvey.hasSurvey()); // surveyid ""
    EXPECT_FALSE(withoutSurvey.openSurvey());
    EXPECT_EQ(_opener->opened().size(), 1u);
}

TEST_F(NotificationServerTest, FailedDetailStillMarksReadAndNoServerOpensNoSurvey)
{
    NotificationDetailModel detail(_loader, PlistValue("b"));
    open(detail); // loaded with its survey
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, std::nullopt);
    EXPECT_FALSE(detail.openSurvey()); // the button does nothing without a server address

    NotificationDetailModel failing(_loader, PlistValue("c"));
    auto change = open(failing);
    EXPECT_EQ(change.outcome, NotificationDetailModel::Outcome::Failed);
    EXPECT_EQ(change.errorMessage, "没有服务器地址，请先加入系统");
    EXPECT_TRUE(NotificationReadState::hasReadNotification(PlistValue("c")));

    // A detail answer that is not a dictionary renders empty fields and no survey.
    auto rendered = failing.taskFinished(Result());
    EXPECT_EQ(rendered.outcome, NotificationDetailModel::Outcome::Rendered);
    EXPECT_FALSE(failing.newsItem().title);
    EXPECT_FALSE(failing.hasSurvey());
    EXPECT_TRUE(_opener->opened().empty());
}
