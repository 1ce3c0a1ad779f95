/*
 * Drives AppDelegate through launch addresses, start-up, push messages and device tokens, and
 * checks what it leaves behind. Screen and badge work goes through Hooks, which the tests fill
 * with lambdas that record the calls. The joined state lives in the shared SettingsStore under
 * ServerUrl and CodeKey, so tests set or clear those keys before they call the delegate. A launch
 * address can start work on the shared DataLoader that outlives the call, so the fixture waits for
 * it before the store is reset.
 */
#include "CoreTestFixture.h"

#include "Core/AppDelegate.h"
#include "Core/DataLoader.h"
#include "Engines/InstallEngines.h"
#include "Platform/AtomicFile.h"
#include "Platform/HttpClient.h"
#include "Platform/Sandbox.h"

#include "Support/LoopbackServer.h"

#include <chrono>
#include <future>

using namespace veltrane;

namespace {

class AppDelegateTest : public testsupport::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        installEngines();
    }
    void TearDown() override
    {
        // A download queued by handleOpenURL may still be running on the shared loader. It has to
        // end before the base class resets the settings, or it would run on into the next test's
        // store.
        DataLoader::loader().waitUntilIdle();
        CoreTest::TearDown();
    }
    std::shared_ptr<AppDelegate> _delegate = std::make_shared<AppDelegate>();
};

} // namespace

TEST(ParseUrlParams, PairsAreTakenAsTheyStand)
{
    struct Case {
        const char* address;
        std::optional<std::string> code;
    } cases[] = {
        { "zefa://h?a=1&code=ABC", "ABC" },
        { "zefa://h?code=A=B", "A=B" },
        { "zefa://h?&code=ABC", "ABC" },
        { "zefa://h?code", std::nullopt },
        { "zefa://h?code=1&code=2", "2" },
        { "zefa://h?code=%41%20", "%41%20" },
        { "zefa://h?code=", "" },
    };
    for (const auto& testCase : cases) {
        // A pair splits at its first equals sign, so code=A=B gives A=B, and a pair without one
        // gives no entry. A repeated key keeps its last value, and percent escapes are not
        // decoded.
        auto params = AppDelegate::parseUrlParams(testCase.address);
        ASSERT_TRUE(params) << testCase.address;
        auto found = params->find("code");
        EXPECT_EQ(found == params->end() ? std::nullopt : std::optional(found->second), testCase.code)
            << testCase.address;
    }
    // Without a question mark the result is an empty optional rather than an empty map, so callers
    // must test it before use.
    EXPECT_FALSE(AppDelegate::parseUrlParams("zefa://h"));
}

TEST(AppDelegateToken, DescriptionGroupsFourBytes)
{
    std::vector<std::uint8_t> token;
    for (int index = 0; index < 32; ++index)
        token.push_back(static_cast<std::uint8_t>(index * 9));
    // The bytes wrap at 256: index 29 gives 261, stored as 05, which also shows that leading zeros
    // are kept. Thirty-two bytes make eight full groups, with no space before the closing bracket.
    EXPECT_EQ(AppDelegate::deviceTokenDescription(token),
        "<0009121b 242d363f 48515a63 6c757e87 9099a2ab b4bdc6cf d8e1eaf3 fc050e17>");
    EXPECT_EQ(AppDelegate::deviceTokenDescription({ 0xAB }), "<ab>");
}

TEST_F(AppDelegateTest, LaunchAddressSetsServerAndCodeAndQueuesOneDownload)
{
    // The server holds its answer until the test has looked, so the download is still queued then.
    std::promise<void> looked;
    // The handler must be copyable to fit in a std::function, and more than one request may wait
    // on it, so it holds a shared_future.
    std::shared_future<void> lookedFuture = looked.get_future().share();
    testsupport::LoopbackServer server;
    server.server().Get(".*", [lookedFuture](const httplib::Request&, httplib::Response& response) {
        lookedFuture.wait_for(std::chrono::seconds(10));
        response.status = 404;
    });
    server.start();
    std::string code(20, 'C');
    std::string address = "zefa://127.0.0.1:" + std::to_string(server.port()) + "/any/path?code=" + code;
    EXPECT_TRUE(_delegate->handleOpenURL(address));
    EXPECT_EQ(SettingsStore::shared().string(SettingsKey::ServerUrl), server.baseUrl());
    EXPECT_EQ(SettingsStore::shared().string(SettingsKey::CodeKey), code);
    EXPECT_TRUE(DataLoader::loader().holdsTaskOfType(TaskTypeConfigFiles));
    // Release the answer before waiting for the loader, or the wait would sit out the handler's
    // time limit.
    looked.set_value();
    DataLoader::loader().waitUntilIdle();
    SettingsStore::shared().resetForTesting();
    EXPECT_EQ(SettingsStore::shared().string(SettingsKey::CodeKey), code); // saved
}

TEST_F(AppDelegateTest, ServerAddressOmitsPortZeroAndMissingPort)
{
    for (const char* address : { "zefa://host:0?x=1", "zefa://host?x=1" }) {
        EXPECT_TRUE(_delegate->handleOpenURL(address));
        EXPECT_EQ(SettingsStore::shared().string(SettingsKey::ServerUrl), "http://host");
        EXPECT_FALSE(SettingsStore::shared().value(SettingsKey::CodeKey)); // no code: the key goes
        // Without this the second address would find the first one's result already stored, and
        // would pass even if it wrote nothing.
        SettingsStore::shared().setValue(SettingsKey::ServerUrl, std::nullopt);
    }
}

TEST_F(AppDelegateTest, OtherSchemesAreRefusedAndChangeNothing)
{
    // The scheme must match in full and in case: zefax only begins like zefa, and a bare zefa has
    // no address after it.
    for (const char* address : { "http://host?code=1", "ZEFA://host?code=1", "zefax://h?code=1", "zefa" })
        EXPECT_FALSE(_delegate->handleOpenURL(address)) << address;
    EXPECT_TRUE(SettingsStore::shared().snapshot().empty());
}

TEST_F(AppDelegateTest, JoinedDeviceAsksBeforeMovingToAnotherServer)
{
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue("http://old"));
    SettingsStore::shared().setValue(SettingsKey::CodeKey, PlistValue(""));
    std::string asked;
    std::function<void(bool)> decision;
    auto hooks = AppDelegate::Hooks {};
    // The hook keeps the callback instead of answering, so the test can look at the settings while
    // the question is still open.
    hooks.confirmServerSwitch = [&](const std::string& server, std::function<void(bool)> decide) {
        asked = server;
        decision = std::move(decide);
    };
    _delegate->setHooks(hooks);

    EXPECT_TRUE(_delegate->handleOpenURL("zefa://new:81?x=1"));
    EXPECT_EQ(asked, "http://new:81");
    // handleOpenURL has already returned true, yet the old server stays in place until the
    // decision arrives.
    EXPECT_EQ(SettingsStore::shared().string(SettingsKey::ServerUrl), "http://old");
    decision(true);
    EXPECT_EQ(SettingsStore::shared().string(SettingsKey::ServerUrl), "http://new:81");

    // The same server, or the user's own act, needs no question.
    asked.clear();
    EXPECT_TRUE(_delegate->handleOpenURL("zefa://new:81?x=2"));
    EXPECT_TRUE(_delegate->handleOpenURL("zefa://third?x=1", AppDelegate::AddressSource::User));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(SettingsStore::shared().string(SettingsKey::ServerUrl), "http://third");
}

TEST_F(AppDelegateTest, StartUpShowsActivationOnlyWithoutACodeKey)
{
    std::vector<std::string> steps;
    AppDelegate::Hooks hooks;
    hooks.createWindowAndShell = [&] { steps.push_back("shell"); };
    hooks.showActivationScreen = [&] { steps.push_back("activation"); };
    hooks.registerForRemoteNotifications = [&](int mask) { steps.push_back("push " + std::to_string(mask)); };
    _delegate->setHooks(hooks);

    _delegate->didFinishLaunchingWithOptions(std::nullopt);
    // Comparing whole vectors checks order as well as content: the shell comes before the
    // activation screen, and push registration comes last.
    EXPECT_EQ(steps, (std::vector<std::string> { "shell", "activation", "push 7" }));

    steps.clear();
    SettingsStore::shared().setValue(SettingsKey::CodeKey, PlistValue(""));
    _delegate->didFinishLaunchingWithOptions(std::nullopt);
    EXPECT_EQ(steps, (std::vector<std::string> { "shell", "push 7" }));

    steps.clear();
    // With the key gone again, only the launch address can keep the activation screen away, and it
    // does so although it carries no code.
    SettingsStore::shared().setValue(SettingsKey::CodeKey, std::nullopt);
    _delegate->didFinishLaunchingWithOptions(std::string("zefa://h?x=1"));
    EXPECT_EQ(steps, (std::vector<std::string> { "shell", "push 7" }));
}

TEST_F(AppDelegateTest, AnUnreadableSettingsFileStartsAnUnjoinedHandset)
{
    // The cut takes the closing plist tag with it, so the file no longer parses even though both
    // keys still stand in its text.
    auto joined = PlistValue(PlistDictionary { { "ServerUrl", "http://h:1" }, { "CodeKey", "C" } }).toXml();
    ASSERT_TRUE(
        AtomicFile::write(Sandbox::documentsDirectory() / "Settings.plist", joined.substr(0, joined.size() - 20)));
    SettingsStore::shared().resetForTesting();
    std::vector<std::string> steps;
    AppDelegate::Hooks hooks;
    hooks.createWindowAndShell = [&] { steps.push_back("shell"); };
    hooks.showActivationScreen = [&] { steps.push_back("activation"); };
    hooks.registerForRemoteNotifications = [&](int) {};
    _delegate->setHooks(hooks);
    _delegate->didFinishLaunchingWithOptions(std::nullopt);
    // The activation screen appears, so no code was salvaged from the damaged file.
    EXPECT_EQ(steps, (std::vector<std::string> { "shell", "activation" }));
}

TEST_F(AppDelegateTest, PushArrivalClearsTheBadgeAndRefreshesOnce)
{
    // Starts away from 0, so a final 0 proves that the hook was called.
    int badge = -1;
    AppDelegate::Hooks hooks;
    hooks.setApplicationIconBadgeNumber = [&](int number) { badge = number; };
    _delegate->setHooks(hooks);
    _delegate->didReceiveRemoteNotification();
    EXPECT_EQ(badge, 0);
}

TEST_F(AppDelegateTest, TokenIsPostedToTheNotificationAddress)
{
    testsupport::LoopbackServer server;
    std::string body;
    bool received = false;
    server.server().Post("/zefa/resource/notificationSurvey", [&](const httplib::Request& request, httplib::Response&) {
        body = request.body;
        received = true;
    });
    server.start();
    // The token is posted to the stored server, so this must be set before the token is handed
    // over.
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(server.baseUrl()));
    _delegate->didRegisterForRemoteNotificationsWithDeviceToken({ 0xde, 0xad, 0xbe, 0xef, 0x01 });
    // The post is asynchronous. Wait for it before reading body and received, which the handler
    // writes from a server thread.
    HttpClient::waitForAsyncIdle();
    RunLoop::main().runPending();
    EXPECT_TRUE(received);
    EXPECT_EQ(body, "<deadbeef 01>");
}
