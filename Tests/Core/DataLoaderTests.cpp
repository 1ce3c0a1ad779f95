/*
 * Checks the blocking downloads of TaskHelper and the task queue of DataLoader against a loopback
 * server whose answers come from fixture members. Tasks run on worker threads, but their callbacks
 * arrive through the main run loop, so a test has to pump that loop before it looks at a delegate.
 * A Gate holds requests or engines in place, which lets a test act while a task is known to be
 * running or waiting. The server address in SettingsStore and the engines in TaskRegistry are
 * shared by the whole process, so tests that change them depend on the fixture or on their own
 * last lines to restore them.
 */
#include "CoreTestFixture.h"

#include "Core/DataLoader.h"
#include "Core/TaskHelper.h"
#include "Core/TaskRegistry.h"
#include "Engines/InstallEngines.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Sandbox.h"

#include "Support/LoopbackServer.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

using namespace veltrane;
using testsupport::RecordingDelegate;

namespace {

std::string plistBody(const PlistValue& value)
{
    return value.toXml();
}

// Holds requests until released, so a test can see a task while it runs.
class Gate {
public:
    // Counts the caller as arrived, then blocks until the gate opens. The count never goes down,
    // so it is the total of arrivals and not the number now blocked.
    void wait()
    {
        std::unique_lock guard(_lock);
        ++_waiting;
        // One condition variable serves both kinds of waiter, so all are woken and each tests its
        // own predicate.
        _changed.notify_all();
        _changed.wait(guard, [this] { return _open; });
    }
    // Opening is for good: nothing sets _open back to false, so later callers of wait pass
    // straight through. A test that needs a second hold needs a second Gate.
    void open()
    {
        std::lock_guard guard(_lock);
        _open = true;
        _changed.notify_all();
    }
    // Blocks until at least count callers have reached wait. After that the test knows the work
    // has started and is not merely queued.
    void waitForArrivals(int count)
    {
        std::unique_lock guard(_lock);
        _changed.wait(guard, [&] { return _waiting >= count; });
    }

private:
    std::mutex _lock;
    std::condition_variable _changed;
    int _waiting = 0;
    bool _open = false;
};

// Gives each test its own server, gate and loader. The handlers read the body and status members
// when a request comes in, so a test can change an answer between two calls without registering
// the route again.
class DataLoaderTest : public testsupport::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        installEngines();
        auto& server = _server.server();
        server.Get(
            "/zefa/resource/notificationSurvey", [this](const httplib::Request& request, httplib::Response& response) {
                // One path serves two requests: with an id it is a detail request and is held at
                // the gate, without one it is the list and is answered at once.
                if (request.has_param("id")) {
                    _gate.wait();
                    response.set_content(plistBody(PlistDictionary { { "title", "t" } }), "text/xml");
                    return;
                }
                response.status = _listStatus;
                response.set_content(_listBody, "text/xml");
            });
        server.Get(
            "/zefa/resource/informationList", [this](const httplib::Request& request, httplib::Response& response) {
                // Here the start parameter marks a page of the news list, which is held. Otherwise
                // the request is for one item, and its id is sent back so that a test can tell the
                // answers apart.
                if (request.has_param("start")) {
                    _gate.wait();
                    response.set_content(plistBody(PlistArray {}), "text/xml");
                    return;
                }
                response.set_content(
                    plistBody(PlistDictionary { { "id", request.get_param_value("id") } }), "text/xml");
            });
        server.Get("/zefa/resource/softwarelist", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(plistBody(PlistDictionary { { "carrier", PlistDictionary {} } }), "text/xml");
        });
        server.Get("/zefa/resource/sif", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(_sifBody, "text/xml");
        });
        server.Get("/zefa/resource/dmc", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(_dmcBody, "text/xml");
        });
        _server.start();
        SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(_server.baseUrl()));
        SettingsStore::shared().setValue(SettingsKey::CodeKey, PlistValue("CODE"));
    }
    void TearDown() override
    {
        // The gate must open first, because a request still held there would keep its task running
        // and waitUntilIdle would not return until the request timed out.
        _gate.open();
        _loader.waitUntilIdle();
        CoreTest::TearDown();
    }

    testsupport::LoopbackServer _server;
    Gate _gate;
    int _listStatus = 200;
    std::string _listBody = plistBody(PlistArray { PlistDictionary { { "id", 1 } } });
    std::string _sifBody = plistBody(PlistDictionary { { "company", "c" } });
    std::string _dmcBody = plistBody(PlistDictionary { { "dmconfig",
        PlistDictionary {
            { "dmserver", PlistDictionary { { "address", "enroll.example.com" }, { "port", "" } } } } } });
    // Declared last and therefore destroyed first, while the server and the gate its tasks may use
    // still exist.
    DataLoader _loader { DataLoader::Startup::Quiet };
};

} // namespace

TEST_F(DataLoaderTest, AnswerKindsAndFailuresBecomeResults)
{
    struct Case {
        int status;
        std::string body;
        bool expectArray;
    } cases[] = {
        { 500, plistBody(PlistArray { PlistDictionary { { "id", 1 } } }), true }, // status codes are not examined
        { 200, plistBody(PlistDictionary { { "id", 1 } }), false }, // wrong root
        { 200, "<html>not a plist</html>", false },
    };
    for (const auto& testCase : cases) {
        _listStatus = testCase.status;
        _listBody = testCase.body;
        // An answer that cannot be used, whether it has the wrong root or is no plist at all,
        // gives a result that is nothing and not an error. A good array is accepted even with
        // status 500.
        EXPECT_EQ(TaskHelper::getNotificationList().isArray(), testCase.expectArray) << testCase.body;
        EXPECT_EQ(TaskHelper::getNotificationList().isNothing(), !testCase.expectArray);
    }
}

TEST_F(DataLoaderTest, NoServerAndRefusedConnectionAreErrors)
{
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, std::nullopt);
    auto noServer = TaskHelper::getAppList();
    ASSERT_TRUE(noServer.isError());
    EXPECT_EQ(noServer.error()->description, "没有服务器地址，请先加入系统");
    // An empty domain marks an error raised by the program itself, while failures of the transfer
    // carry the domain curl, as below.
    EXPECT_EQ(noServer.error()->domain, "");

    int closedPort = 0;
    {
        // Starting a server and letting it go out of scope yields a port on which nothing listens
        // any more, so the connection is refused.
        testsupport::LoopbackServer closed;
        closed.start();
        closedPort = closed.port();
    }
    SettingsStore::shared().setValue(
        SettingsKey::ServerUrl, PlistValue("http://127.0.0.1:" + std::to_string(closedPort)));
    auto refused = TaskHelper::getAppList();
    ASSERT_TRUE(refused.isError());
    EXPECT_EQ(refused.error()->domain, "curl");
}

TEST_F(DataLoaderTest, AStalledServerGivesTheClientsTimeOutError)
{
    auto defaultTimeout = TaskHelper::requestTimeoutSeconds();
    EXPECT_EQ(defaultTimeout, 30.0);
    TaskHelper::setRequestTimeoutSeconds(0.3);
    auto stalled = TaskHelper::getNotificationDetail("held"); // the gate stays shut
    // The time-out is shared by all requests, so it is put back before the first ASSERT, which
    // would leave the test early on failure.
    TaskHelper::setRequestTimeoutSeconds(defaultTimeout);
    _gate.open();
    ASSERT_TRUE(stalled.isError());
    EXPECT_EQ(stalled.error()->domain, "curl");
    EXPECT_EQ(stalled.error()->code, 28); // libcurl's operation time-out
}

TEST_F(DataLoaderTest, TaskQueueDeliversStartBeforeFinishOnTheMainThread)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    _loader.getAppList(delegate);
    _loader.startTaskForResult(TaskTypeNone, std::nullopt, delegate);
    _loader.startTaskForResult(-4, std::nullopt, delegate);
    // Three finishes are expected because even TaskTypeNone and the raw type -4 go through the
    // queue and report back.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return delegate->finishedCount(3); }));
    // Each task's start comes before its own finish.
    for (int type : { 5, 8, -4 }) {
        // Workers run side by side, so the order between tasks is not fixed and only each pair is
        // compared. A missing start would give the end iterator and fail the comparison too.
        auto started = std::find(delegate->events.begin(), delegate->events.end(), "started " + std::to_string(type));
        auto finished = std::find(delegate->events.begin(), delegate->events.end(), "finished " + std::to_string(type));
        EXPECT_LT(started, finished);
    }
    ASSERT_TRUE(_loader.appsDictionary());
    EXPECT_TRUE(_loader.appsDictionary()->contains("carrier"));
}

TEST_F(DataLoaderTest, TaskQueueKeepsSingleInstanceTypesSingle)
{
    _gate.open();
    auto first = std::make_shared<RecordingDelegate>();
    auto second = std::make_shared<RecordingDelegate>();
    _loader.getNotificationList(first);
    // The list is already requested, so this second request is dropped and its delegate gets
    // neither a start nor a finish.
    _loader.getNotificationList(second);
    _loader.waitUntilIdle();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return first->finishedCount(1); }));
    // Drain the loop once more, so that a stray callback for the second delegate would show up
    // before the check.
    RunLoop::main().runPending();
    EXPECT_TRUE(second->events.empty());
    ASSERT_TRUE(_loader.notificationArray());
    EXPECT_EQ(_loader.notificationArray()->size(), 1u);
}

TEST_F(DataLoaderTest, TaskQueueRunsEveryDetailRequest)
{
    _gate.open();
    auto delegate = std::make_shared<RecordingDelegate>();
    _loader.getNewsDetail(delegate, PlistValue("a"));
    // Detail requests differ from the list: two of the same type both run. The number 7 goes out
    // as a query value and comes back as the text 7.
    _loader.getNewsDetail(delegate, PlistValue(7));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return delegate->finishedCount(2); }));
    // The two answers may arrive in either order, so they are compared as a set.
    std::set<std::string> ids;
    for (const auto& result : delegate->results) {
        ASSERT_TRUE(result.isDictionary());
        ids.insert(result.dictionary()->find("id")->string());
    }
    EXPECT_EQ(ids, (std::set<std::string> { "a", "7" }));
}

TEST_F(DataLoaderTest, TaskQueueContactsCountYieldsToBackupButNotTheReverse)
{
    Gate engine;
    auto heldByEngine = [&](DataLoader&, const PlistDictionary&) {
        engine.wait();
        return Result();
    };
    TaskRegistry::install({ { TaskTypeBackupContacts, heldByEngine }, { TaskTypeContactsCount, heldByEngine } });
    _loader.backupPersonalContacts({});
    // The backup must be seen running before the count is asked for, or the test would not show
    // which of them gave way.
    engine.waitForArrivals(1);
    _loader.getLocalAndServerContactsCount({});
    EXPECT_FALSE(_loader.holdsTaskOfType(TaskTypeContactsCount));
    engine.open();
    _loader.waitUntilIdle();

    // The first gate stays open once opened, so the reverse order needs a fresh one.
    Gate second;
    auto heldBySecond = [&](DataLoader&, const PlistDictionary&) {
        second.wait();
        return Result();
    };
    TaskRegistry::install({ { TaskTypeContactsCount, heldBySecond }, { TaskTypeBackupContacts, heldBySecond } });
    _loader.getLocalAndServerContactsCount({});
    second.waitForArrivals(1);
    _loader.backupPersonalContacts({});
    EXPECT_TRUE(_loader.holdsTaskOfType(TaskTypeBackupContacts));
    second.open();
    _loader.waitUntilIdle();
    // Puts the real engines back, since the registered lambdas refer to gates that end with this
    // function.
    installEngines();
}

TEST_F(DataLoaderTest, TaskQueueCancelledRunningTaskCallsNobody)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    _loader.getNotificationDetails(delegate, PlistValue("9"));
    // Once the request has reached the server the task is certainly running, so the close below
    // hits a running task and not a waiting one.
    _gate.waitForArrivals(1);
    _loader.closeTaskWithType(TaskTypeNotificationDetail);
    _gate.open();
    _loader.waitUntilIdle();
    // A finish wrongly queued for the main loop would be delivered here, which gives the next
    // check its meaning.
    RunLoop::main().runPending();
    EXPECT_FALSE(delegate->finishedCount(1));
}

TEST_F(DataLoaderTest, TaskQueueCancelledWaitingTaskNeverRuns)
{
    // Fill every worker with a held news page, so the next task waits.
    std::vector<std::shared_ptr<RecordingDelegate>> holders;
    for (std::size_t index = 0; index < DataLoader::maximumRunningTasks; ++index)
        _loader.startTaskForResult(TaskTypeNewsList, PlistDictionary { { "Start", 0 }, { "Count", 20 } }, {});
    // With all workers held, the next task can only wait. Without this step it might start before
    // it is closed.
    _gate.waitForArrivals(static_cast<int>(DataLoader::maximumRunningTasks));
    auto delegate = std::make_shared<RecordingDelegate>();
    _loader.getAppList(delegate);
    EXPECT_TRUE(_loader.holdsTaskOfType(TaskTypeAppList));
    _loader.closeTaskWithType(TaskTypeAppList);
    EXPECT_FALSE(_loader.holdsTaskOfType(TaskTypeAppList));
    _gate.open();
    _loader.waitUntilIdle();
    RunLoop::main().runPending();
    // The list of events is empty, so a task closed while waiting does not even report its start.
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(DataLoaderTest, NotificationListPostsItsNotificationWhateverTheResult)
{
    int posted = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        "GetNotificationListNotification", [&](const Notification& note) {
            // The notification carries no data; observers read the list from notificationArray
            // instead.
            EXPECT_FALSE(note.userInfo);
            ++posted;
        });
    _loader.getNotificationList({});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return posted == 1; }));
    auto kept = _loader.notificationArray();

    _listBody = "garbage";
    _loader.getNotificationList({});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return posted == 2; }));
    EXPECT_EQ(_loader.notificationArray(), kept); // an unusable answer leaves the old list
}

TEST_F(DataLoaderTest, ConfigurationDownloadWritesDictionariesOnly)
{
    auto documents = Sandbox::documentsDirectory();
    // Success is reported as nothing, because the result of this download is the files it writes.
    EXPECT_TRUE(TaskHelper::getConfigFiles().isNothing());
    EXPECT_EQ(PlistValue::readFile(documents / "CompanyInfoFile.xml")->get("company")->string(), "c");
    EXPECT_TRUE(PlistValue::readFile(documents / "OTAInfoFile.xml")->isDictionary());

    _sifBody = plistBody(PlistArray { "wrong root" });
    _dmcBody = "not a plist";
    // Neither answer is usable now, yet the files of the first call stay on disk and the call
    // still succeeds.
    EXPECT_TRUE(TaskHelper::getConfigFiles().isNothing());
    EXPECT_EQ(PlistValue::readFile(documents / "CompanyInfoFile.xml")->get("company")->string(), "c");
}

TEST_F(DataLoaderTest, ConfigurationDownloadReportsTheSecondErrorFirst)
{
    testsupport::LoopbackServer onlyCompany;
    onlyCompany.server().Get("/zefa/resource/sif", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(PlistValue(PlistDictionary {}).toXml(), "text/xml");
    });
    onlyCompany.server().Get("/zefa/resource/dmc", [this](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content(_dmcBody, "text/plain");
    });
    onlyCompany.start();
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(onlyCompany.baseUrl()));
    EXPECT_TRUE(TaskHelper::getConfigFiles().isNothing()); // a 500 is an answer, not a transport error

    SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue("http://127.0.0.1:1"));
    // Both transfers fail here. The error is reported even though the call before it succeeded and
    // the settings still name a server.
    auto failed = TaskHelper::getConfigFiles();
    ASSERT_TRUE(failed.isError());
    EXPECT_EQ(failed.error()->domain, "curl");
}

// A body that is usable is used whatever its status, and the company file failing alone (its
// transfer broken, or no dictionary) does not end a join whose enrollment file is good.
TEST_F(DataLoaderTest, ConfigurationFilesAreUsedWhateverTheirStatus)
{
    auto documents = Sandbox::documentsDirectory();
    struct Case {
        const char* name;
        int sifStatus;
        bool sifBroken;
        std::string sifBody;
        int dmcStatus;
    };
    const Case cases[] = {
        { "both 404 with good bodies", 404, false, plistBody(PlistDictionary { { "company", "c404" } }), 404 },
        { "company transfer broken", 200, true, "", 200 },
        { "company answers text", 200, false, "ok", 410 },
        { "company answers empty", 500, false, "", 201 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files left by the case before would satisfy the checks below, so both are removed first.
        std::filesystem::remove(documents / "OTAInfoFile.xml");
        std::filesystem::remove(documents / "CompanyInfoFile.xml");
        testsupport::LoopbackServer server;
        server.server().Get("/zefa/resource/sif", [c](const httplib::Request&, httplib::Response& response) {
            response.status = c.sifStatus;
            // A provider that returns false breaks off the transfer, so the client sees a failed
            // request instead of a short body.
            if (c.sifBroken)
                response.set_chunked_content_provider(
                    "application/xml", [](size_t, httplib::DataSink&) { return false; });
            else
                response.set_content(c.sifBody, "text/plain");
        });
        server.server().Get("/zefa/resource/dmc", [this, c](const httplib::Request&, httplib::Response& response) {
            response.status = c.dmcStatus;
            response.set_content(_dmcBody, "text/plain");
        });
        server.start();
        SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(server.baseUrl()));
        EXPECT_TRUE(TaskHelper::getConfigFiles().isNothing());
        // Compared as parsed values, so the layout of the written file may differ from the body.
        EXPECT_EQ(*PlistValue::readFile(documents / "OTAInfoFile.xml"), *PlistValue::parse(_dmcBody));
        // The 404 row is the only one with a usable company body, so its status also tells whether
        // the company file should exist.
        EXPECT_EQ(std::filesystem::exists(documents / "CompanyInfoFile.xml"), c.sifStatus == 404);
    }
}

TEST_F(DataLoaderTest, ConfigurationDownloadFailsWhenTheCodeIsRefusedOrNoHostIsNamed)
{
    // A refused code (a client error status) fails the download and writes nothing; so does an
    // enrollment file, new or older, that names no host the enrollment page could be reached at.
    auto documents = Sandbox::documentsDirectory();
    struct Case {
        int dmcStatus;
        std::string dmcBody;
        std::string description;
    };
    // An error status without a usable enrollment file gives the refusal message with the status
    // appended, as in 404 for plain text. That holds for the 500 row and for a dictionary with
    // only an error entry. With status 200 the missing host is named as the cause: one row has no
    // server entry, the other an address with a path in it, which is no host name.
    const std::vector<Case> cases {
        { 404, "unknown activation code\n", std::string(TaskHelper::codeRefusedMessage) + "（HTTP 404）" },
        { 400, "missing query value \"code\"\n", std::string(TaskHelper::codeRefusedMessage) + "（HTTP 400）" },
        { 200, plistBody(PlistDictionary { { "dmconfig", PlistDictionary {} } }), TaskHelper::noEnrollmentHostMessage },
        { 200,
            plistBody(PlistDictionary { { "dmconfig",
                PlistDictionary { { "dmserver", PlistDictionary { { "address", "evil.example/x?" } } } } } }),
            TaskHelper::noEnrollmentHostMessage },
        { 500, "x", std::string(TaskHelper::codeRefusedMessage) + "（HTTP 500）" },
        { 404, plistBody(PlistDictionary { { "error", "unknown code" } }),
            std::string(TaskHelper::codeRefusedMessage) + "（HTTP 404）" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dmcBody);
        // An older file that names a host could let the download pass, so each case starts without
        // one.
        std::filesystem::remove(documents / "OTAInfoFile.xml");
        testsupport::LoopbackServer server;
        server.server().Get("/zefa/resource/sif", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(PlistValue(PlistDictionary {}).toXml(), "text/xml");
        });
        server.server().Get("/zefa/resource/dmc", [c](const httplib::Request&, httplib::Response& response) {
            response.status = c.dmcStatus;
            response.set_content(c.dmcBody, "text/plain");
        });
        server.start();
        SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(server.baseUrl()));
        auto result = TaskHelper::getConfigFiles();
        ASSERT_TRUE(result.isError());
        EXPECT_EQ(result.error()->description, c.description);
        EXPECT_EQ(result.error()->domain, "");
        // Only the refused cases promise that nothing is written; for the rows with status 200 the
        // file is left unchecked.
        if (c.dmcStatus >= 400) {
            EXPECT_FALSE(std::filesystem::exists(documents / "OTAInfoFile.xml"));
        }
    }
}
