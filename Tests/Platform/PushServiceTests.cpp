#include "Platform/DeviceIdentity.h"
#include "Platform/HttpClient.h"
#include "Platform/Log.h"
#include "Platform/PlistValue.h"
#include "Platform/PushService.h"
#include "Platform/PushToken.h"
#include "Platform/RetryBackoff.h"
#include "Platform/RunLoop.h"

#include "Support/DevServerProcess.h"
#include "Support/LoopbackServer.h"
#include "Support/MainLoopWait.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sys/stat.h>

using namespace veltrane;
using testsupport::DevServerProcess;

namespace {

std::string deviceTokenBody(const std::vector<std::uint8_t>& token)
{
    // The handset's own text for its token: groups of four bytes in angle brackets.
    std::string hex = PushToken::hex(token);
    std::string text = "<";
    for (std::size_t i = 0; i < hex.size(); i += 8)
        text += (i ? " " : "") + hex.substr(i, 8);
    return text + ">";
}

// A push service talking to a dev server of the test's own, recording what reaches the main thread.
struct PushFixture {
    testsupport::TemporaryHome home;
    DevServerProcess server;
    std::mutex lock;
    std::string serverUrl;
    int addressAsks = 0;
    std::vector<std::vector<std::uint8_t>> tokens;
    std::vector<PlistDictionary> arrivals;
    std::unique_ptr<PushService> service;

    explicit PushFixture(PushService::Options options = fastRetries())
    {
        RunLoop::main().bindToCurrentThread();
        server.start(home.path() / "server");
        serverUrl = server.baseUrl();
        PushService::Handlers handlers;
        handlers.didRegister = [this](const std::vector<std::uint8_t>& token) { tokens.push_back(token); };
        handlers.didReceive = [this](const PlistDictionary& payload) { arrivals.push_back(payload); };
        service = std::make_unique<PushService>(
            home.path() / "Library/PushToken",
            [this]() -> std::optional<std::string> {
                std::lock_guard guard(lock);
                ++addressAsks;
                RunLoop::main().post([] {}); // wakes the test's wait for the count
                return serverUrl.empty() ? std::nullopt : std::optional(serverUrl);
            },
            handlers, options);
    }
    ~PushFixture() { service->stop(); }

    static PushService::Options fastRetries()
    {
        PushService::Options options;
        options.firstRetrySeconds = 0.05;
        options.retryCeilingSeconds = 0.2;
        options.unjoinedRecheckSeconds = 0.05;
        return options;
    }

    // Registers as the app does: starts the service and posts its token to the management server.
    void registerDevice()
    {
        service->start();
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !tokens.empty(); }));
        auto posted = HttpClient::post(
            server.baseUrl() + "/zefa/resource/notificationSurvey?udid=" + DeviceIdentity::uniqueIdentifier(),
            deviceTokenBody(tokens.front()));
        ASSERT_TRUE(posted.succeeded());
        ASSERT_EQ(posted.response->status, 200) << posted.response->body;
    }

    void addNotification(const std::string& title)
    {
        auto added = DevServerProcess::runToEnd(
            { "admin", "--data", (home.path() / "server").string(), "add-notification", "--title", title });
        ASSERT_EQ(added.status, 0);
    }

    std::string lastNotificationId() const
    {
        const auto* id = arrivals.back().find("notificationId");
        return id && id->isString() ? id->string() : std::string();
    }
};

} // namespace

TEST(PushToken, IsMadeOnceKeptOwnerOnlyAndRenewedWhenDamaged)
{
    testsupport::TemporaryHome home;
    auto file = home.path() / "Library/PushToken";
    auto first = PushToken::loadOrCreate(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 32u);
    EXPECT_EQ(PushToken::loadOrCreate(file), first);
    struct stat status { };
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Readable by others (copied in by hand): kept, but made owner-only again.
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(PushToken::loadOrCreate(file), first);
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // A file that is no token (cut short) gives way to a new one.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "short";
    auto renewed = PushToken::loadOrCreate(file);
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->size(), 32u);
    EXPECT_NE(renewed, first);
    EXPECT_EQ(PushToken::loadOrCreate(file), renewed);
}

TEST(PushToken, HexIsLowerCaseWithoutSeparators)
{
    EXPECT_EQ(PushToken::hex({ 0x00, 0x0a, 0xff, 0x10 }), "000aff10");
    EXPECT_EQ(
        PushService::waitAddress("http://h:1", { 0xab, 0xcd }, "0f0f"), "http://h:1/push/wait?token=abcd&udid=0f0f");
}

TEST(RetryBackoff, DoublesUpToTheCeilingAndStartsOverAfterASuccess)
{
    RetryBackoff backoff(0.5, 30);
    std::vector<double> waits;
    for (int i = 0; i < 9; ++i)
        waits.push_back(backoff.nextDelay());
    EXPECT_EQ(waits, (std::vector<double> { 0.5, 1, 2, 4, 8, 16, 30, 30, 30 }));
    backoff.succeeded();
    EXPECT_EQ(backoff.nextDelay(), 0.5);
}

TEST(PushService, HandsTheKeptTokenAndANewNotificationReachesTheDevice)
{
    PushFixture push;
    push.registerDevice();
    ASSERT_EQ(push.tokens.front().size(), 32u);
    EXPECT_EQ(PushToken::loadOrCreate(push.home.path() / "Library/PushToken"), push.tokens.front());

    push.addNotification("停电通知");
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !push.arrivals.empty(); }));
    ASSERT_EQ(push.arrivals.size(), 1u);
    EXPECT_FALSE(push.lastNotificationId().empty());
    const auto* aps = push.arrivals.back().find("aps");
    ASSERT_TRUE(aps && aps->isDictionary());
    const auto* alert = aps->dictionary().find("alert");
    ASSERT_TRUE(alert && alert->isString());
    EXPECT_EQ(alert->string(), "停电通知");

    // A second start registers again with the same token, as the platform does.
    push.service->stop();
    push.service->start();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return push.tokens.size() == 2; }));
    EXPECT_EQ(push.tokens[1], push.tokens[0]);
}

TEST(PushService, FindsTheServerAgainAfterARestartOnTheSamePort)
{
    PushFixture push;
    push.registerDevice();
    auto polls = push.service->completedPolls();
    int port = push.server.ports().http;
    ASSERT_EQ(push.server.stop(), 0);
    // The server may come back on the same port only; the data (and the registered token) stay.
    push.server.start(push.home.path() / "server", { "--port", std::to_string(port) });
    ASSERT_EQ(push.server.ports().http, port);
    push.addNotification("重启之后");
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !push.arrivals.empty(); }, 60));
    EXPECT_GT(push.service->completedPolls(), polls);
}

TEST(PushService, ADeviceThatJoinsWhileRunningStartsListening)
{
    PushFixture push;
    {
        std::lock_guard guard(push.lock);
        push.serverUrl.clear();
    }
    push.registerDevice(); // the token reaches the server by hand, the service has no address yet
    push.addNotification("加入之后");
    // The service looks for an address a few times and, finding none, sends nothing.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        std::lock_guard guard(push.lock);
        return push.addressAsks >= 3;
    }));
    RunLoop::main().runPending();
    EXPECT_TRUE(push.arrivals.empty());
    EXPECT_EQ(push.service->completedPolls(), 0u);
    {
        std::lock_guard guard(push.lock);
        push.serverUrl = push.server.baseUrl();
    }
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !push.arrivals.empty(); }));
}

TEST(PushService, StopEndsAWaitingPollAndNothingArrivesAfterwards)
{
    PushFixture push;
    push.registerDevice();
    // The server holds the poll for 25 seconds; stop must not wait for it.
    push.service->stop();
    EXPECT_FALSE(push.service->isRunning());
    push.addNotification("停止之后");
    RunLoop::main().runPending();
    EXPECT_TRUE(push.arrivals.empty());
}

// A server without a push channel is asked again only after a long while, with one line in the
// log; one that fails otherwise is tried again soon. Both run side by side: by the time the failing
// one has been asked several times, the one without a channel has been asked once.
TEST(PushService, AServerWithoutAPushChannelIsAskedAgainOnlyMuchLater)
{
    RunLoop::main().bindToCurrentThread();
    Log::clearRecentLines();
    struct Side {
        explicit Side(int answered)
            : status(answered)
        {
        }
        int status;
        testsupport::TemporaryHome home;
        testsupport::LoopbackServer server;
        std::atomic<int> polls { 0 };
        std::unique_ptr<PushService> service;
    };
    const int statuses[] = { 404, 405, 501 };
    for (int noChannelStatus : statuses) {
        SCOPED_TRACE(noChannelStatus);
        Side noChannel(noChannelStatus), failing(500);
        for (Side* side : { &noChannel, &failing }) {
            side->server.server().Get("/push/wait", [side](const httplib::Request&, httplib::Response& response) {
                ++side->polls;
                RunLoop::main().post([] {});
                response.status = side->status;
                response.set_content("no such page", "text/plain");
            });
            side->server.start();
            auto options = PushFixture::fastRetries();
            side->service = std::make_unique<PushService>(
                side->home.path() / "PushToken",
                [url = side->server.baseUrl()] { return std::optional<std::string>(url); }, PushService::Handlers {},
                options);
            side->service->start();
        }
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return failing.polls >= 4 && noChannel.polls >= 1; }));
        EXPECT_EQ(noChannel.polls.load(), 1);
        noChannel.service->stop(); // the long wait ends at once
        failing.service->stop();
        int lines = 0;
        for (const auto& line : Log::recentLines())
            lines += line.find("no push channel (HTTP " + std::to_string(noChannelStatus)) != std::string::npos;
        EXPECT_EQ(lines, 1);
    }
}
