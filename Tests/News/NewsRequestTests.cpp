/*
 * Runs the feed and reader models through a real loader against a small HTTP server inside the
 * test process. A request leaves through the loader, the server notes it in _asked and may hold
 * it, and the answer reaches the models when the test's thread runs its main loop. Because hold()
 * and release() decide when an answer leaves, the tests can act while a request is still pending.
 * The server's handlers and the test's thread share _asked and _holdAnswers, which are touched
 * under _lock. What the feed reports is collected by Recorder, and the reader's results go to a
 * waiter that the test passes on by hand.
 */
#include "Core/SettingsStore.h"
#include "Core/TaskHelper.h"
#include "News/NewsFeedModel.h"
#include "News/NewsReaderModel.h"
#include "News/NewsTasks.h"
#include "Platform/RunLoop.h"

#include "Support/LoopbackServer.h"
#include "Support/MainLoopWait.h"
#include "Support/TaskResultWaiter.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace veltrane;

namespace {

// Entry 2 alone is a focus entry, so however many pages are fetched the carousel holds one entry,
// taken from the first page.
PlistArray entries(int first, int count)
{
    PlistArray page;
    for (int id = first; id < first + count; ++id)
        page.push_back(PlistDictionary {
            { "id", std::to_string(id) }, { "title", "T" }, { "recommend", id == 2 ? "Yes" : "No" } });
    return page;
}

// Keeps both kinds of notice in order. In started, false stands for a refresh and true for a next
// page.
class Recorder final : public NewsFeedModel::Listener {
public:
    void newsFeedStarted(bool isLoadMore) override { started.push_back(isLoadMore); }
    void newsFeedFinished(const NewsFeedChange& change) override { finished.push_back(change); }
    std::vector<bool> started;
    std::vector<NewsFeedChange> finished;
};

// A news server of 45 entries whose answers can be held back until the test lets them go.
class NewsServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's thread takes the part of the main thread, so answers posted to the main loop
        // run while the test waits on it.
        RunLoop::main().bindToCurrentThread();
        SettingsStore::shared().resetForTesting();
        NewsTasks::install();
        _server.server().Get(
            "/zefa/resource/informationList", [this](const httplib::Request& request, httplib::Response& response) {
                {
                    // Waiting on _released gives the lock up, so the test can call asked() or
                    // release() while an answer is held.
                    std::unique_lock lock(_lock);
                    // An article request is noted as "id 7", a page request as start and size,
                    // such as "20/20".
                    _asked.push_back(request.has_param("id")
                            ? "id " + request.get_param_value("id")
                            : request.get_param_value("start") + "/" + request.get_param_value("size"));
                    RunLoop::main().post([] {}); // wakes a test that waits for this request to arrive
                    // Held answers wait for release(); the bound only keeps a broken test from hanging.
                    _released.wait_for(lock, std::chrono::seconds(20), [this] { return !_holdAnswers; });
                }
                if (request.has_param("id")) {
                    serveDetail(request.get_param_value("id"), response);
                    return;
                }
                // start counts from 0 and ids from 1. For start 40, min(20, 45 - 40) gives 5
                // entries, ids 41 to 45; for start 60 the difference is negative and max turns it
                // into an empty page.
                int start = std::stoi(request.get_param_value("start"));
                int size = std::stoi(request.get_param_value("size"));
                int count = std::max(0, std::min(size, 45 - start));
                response.set_content(PlistValue(entries(start + 1, count)).toXml(), "text/xml");
            });
        _server.start();
        SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(_server.baseUrl()));
        _feed.setListener(_recorder);
    }
    void TearDown() override
    {
        // Held handlers are let go first, or waiting for the loader would last until their time
        // limit. Once it is idle, the callbacks already posted are run while the fixture's members
        // still exist.
        release();
        _loader.waitUntilIdle();
        RunLoop::main().runPending();
        SettingsStore::shared().resetForTesting();
    }
    static void serveDetail(const std::string& id, httplib::Response& response)
    {
        // The id "html" asks for an answer that is no property list; any other id gets the same
        // article.
        if (id == "html")
            response.set_content("<html>not a property list</html>", "text/html");
        else
            response.set_content(
                PlistValue(PlistDictionary { { "title", "标题" }, { "publisher", "行政部" }, { "date", "2024-05-01" },
                               { "photosPath", "" }, { "bodys", "<p>正文</p>" } })
                    .toXml(),
                "text/xml");
    }
    void hold()
    {
        // Holds requests that reach the wait from now on; an answer already sent is not affected.
        std::lock_guard guard(_lock);
        _holdAnswers = true;
    }
    void release()
    {
        {
            // The flag changes under the lock, so a handler cannot miss it between checking and
            // going to sleep. The inner block ends before the notice, so that woken handlers find
            // the lock free, and all are notified because more than one may be held.
            std::lock_guard guard(_lock);
            _holdAnswers = false;
        }
        _released.notify_all();
    }
    void waitForFinishes(std::size_t count)
    {
        // count is the total since the fixture was set up, not a number of further finishes. A
        // failed assertion here leaves this helper, but the calling test goes on.
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return _recorder->finished.size() >= count; }));
    }
    std::vector<std::string> asked()
    {
        // Returns a copy made under the lock, since a handler may add to the list while the caller
        // compares it.
        std::lock_guard guard(_lock);
        return _asked;
    }

    testsupport::TemporaryHome _home;
    testsupport::LoopbackServer _server;
    std::mutex _lock;
    std::condition_variable _released;
    bool _holdAnswers = false;
    std::vector<std::string> _asked;
    DataLoader _loader { DataLoader::Startup::Quiet };
    std::shared_ptr<Recorder> _recorder = std::make_shared<Recorder>();
    NewsFeedModel _feed { _loader };
};

} // namespace

TEST_F(NewsServerTest, PagesAcrossThreeRequestsUntilAShortPage)
{
    ASSERT_TRUE(_feed.refresh());
    waitForFinishes(1);
    while (_feed.moreAvailable()) {
        ASSERT_TRUE(_feed.loadMore());
        // Answers are merged only while this thread runs its loop, so the size read here does not
        // yet include the page just asked for.
        waitForFinishes(_recorder->finished.size() + 1);
    }
    EXPECT_EQ(asked(), (std::vector<std::string> { "0/20", "20/20", "40/20" }));
    EXPECT_EQ(_feed.items().size(), 45u);
    EXPECT_EQ(_feed.items().back().get("id")->text(), "45");
    EXPECT_EQ(_recorder->started, (std::vector<bool> { false, true, true }));
    EXPECT_EQ(_feed.focusItems().size(), 1u);
}

TEST_F(NewsServerTest, ScrollingWhileAPageIsPendingAsksOnce)
{
    ASSERT_TRUE(_feed.refresh());
    waitForFinishes(1);
    hold();
    // 978 + 416 - 44 = 1350, the first offset within 30 points of the 1380 of content. The offsets
    // tried next are all past it, so it is the pending page that makes them return false.
    EXPECT_TRUE(_feed.scrolled(978, 416, 44, 1380));
    for (int movement = 0; movement < 5; ++movement)
        EXPECT_FALSE(_feed.scrolled(990 + movement, 416, 44, 1380));
    // Answered, out of the loader's queue, but not yet merged on this thread: asking again now
    // would fetch the same page a second time and append it twice.
    release();
    _loader.waitUntilIdle();
    EXPECT_FALSE(_feed.scrolled(1000, 416, 44, 1380));
    waitForFinishes(2);
    EXPECT_EQ(asked(), (std::vector<std::string> { "0/20", "20/20" }));
    EXPECT_EQ(_feed.items().size(), 40u);
    EXPECT_TRUE(_feed.loadMore()); // merged: the next page is asked for from 40
    waitForFinishes(3);
    EXPECT_EQ(asked().back(), "40/20");
}

TEST_F(NewsServerTest, RefreshDuringAPendingNextPageLeavesThePageToBeAppended)
{
    ASSERT_TRUE(_feed.refresh());
    waitForFinishes(1);
    hold();
    ASSERT_TRUE(_feed.loadMore());
    // The loader takes no second list request, so the refresh is not issued and the pending page
    // keeps its mode: merged as a refresh, it would replace the 20 entries held.
    EXPECT_FALSE(_feed.refresh());
    EXPECT_TRUE(_feed.isLoadMore());
    release();
    waitForFinishes(2);
    EXPECT_EQ(_feed.items().size(), 40u);
    EXPECT_EQ(_feed.items().front().get("id")->text(), "1");
    EXPECT_FALSE(_recorder->finished.back().endRefreshing);
}

TEST_F(NewsServerTest, NoServerAddressIsReportedAndTheListKept)
{
    ASSERT_TRUE(_feed.refresh());
    waitForFinishes(1);
    // Removes the stored address after the first page has come. The next request is still
    // accepted, and the failure arrives through the listener like any other answer.
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, std::nullopt);
    ASSERT_TRUE(_feed.loadMore());
    waitForFinishes(2);
    EXPECT_EQ(_recorder->finished.back().errorMessage, TaskHelper::noServerMessage);
    EXPECT_EQ(_feed.items().size(), 20u);
    EXPECT_TRUE(_feed.moreAvailable());
}

TEST_F(NewsServerTest, ModelGoneBeforeItsAnswerHearsNothing)
{
    auto recorder = std::make_shared<Recorder>();
    {
        NewsFeedModel shortLived(_loader);
        shortLived.setListener(recorder);
        hold();
        // The request is held at the server when the block ends and the model is destroyed. The
        // recorder lives on outside the block to show whether anything still reaches it.
        ASSERT_TRUE(shortLived.refresh());
    }
    release();
    // Both steps are needed before the check: the first lets the answer come in, the second runs
    // what it posted. Without them an empty record would only mean that nothing had happened yet.
    _loader.waitUntilIdle();
    RunLoop::main().runPending();
    EXPECT_TRUE(recorder->finished.empty());
}

using testsupport::TaskResultWaiter;

TEST_F(NewsServerTest, ReaderShowsADictionaryAndIgnoresAnythingElse)
{
    auto waiter = std::make_shared<TaskResultWaiter>();
    NewsReaderModel reader(_loader, PlistValue("7"));
    reader.load(waiter);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return waiter->finished.has_value(); }));
    auto change = reader.taskFinished(*waiter->finished);
    EXPECT_EQ(change.outcome, NewsReaderModel::Outcome::Shown);
    EXPECT_EQ(reader.title(), "标题");
    EXPECT_EQ(reader.byline(), "行政部  2024-05-01");
    EXPECT_FALSE(reader.hasPhoto());
    EXPECT_EQ(reader.bodys(), "<p>正文</p>");

    NewsReaderModel unusable(_loader, PlistValue("html"));
    // The waiter is used again, and with the old result still in it the next wait would end at
    // once.
    waiter->finished.reset();
    unusable.load(waiter);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return waiter->finished.has_value(); }));
    EXPECT_EQ(unusable.taskFinished(*waiter->finished).outcome, NewsReaderModel::Outcome::Ignored);
    EXPECT_FALSE(unusable.newsItem());

    // No request is made here: the error is handed in directly, to a reader that already shows an
    // article.
    auto failed = reader.taskFinished(Result(Error { "curl", 28, "Timeout was reached" }));
    EXPECT_EQ(failed.outcome, NewsReaderModel::Outcome::Failed);
    EXPECT_EQ(failed.errorMessage, "Timeout was reached");
    EXPECT_EQ(reader.title(), "标题"); // the shown detail stays
}

TEST_F(NewsServerTest, ReleasedReaderCancelsItsDetailTasks)
{
    auto waiter = std::make_shared<TaskResultWaiter>();
    hold();
    {
        NewsReaderModel reader(_loader, PlistValue("7"));
        // Unlike list requests, two article requests may be under way at once, even for the same
        // id, and both have to be cancelled.
        reader.load(waiter);
        reader.load(waiter);
        // Both requests are at the server, held: the tasks are running when the reader goes.
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return asked().size() == 2; }));
    }
    release();
    _loader.waitUntilIdle();
    RunLoop::main().runPending();
    // One waiter serves both tasks, so an answer from either would have set it.
    EXPECT_FALSE(waiter->finished.has_value());
}
