/*
 * Drives notice delivery end to end: the app delegate and push service run on this thread's main
 * loop against a dev server. Launching the delegate calls a hook that starts the push service,
 * whose handlers feed the token and later arrivals back to the delegate. The test waits until the
 * server holds the token, and only then adds a notice through the admin command. Success is read
 * from the loader's shared notice list, its change notification and the recorded badge numbers.
 */
#include "Core/AppDelegate.h"
#include "Core/DataLoader.h"
#include "Notifications/NotificationTasks.h"
#include "Platform/DeviceIdentity.h"
#include "Platform/HttpClient.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlistValue.h"
#include "Platform/PushService.h"
#include "Platform/PushToken.h"
#include "Platform/Sandbox.h"

#include "Support/DevServerSession.h"
#include "Support/MainLoopWait.h"

#include <gtest/gtest.h>

using namespace veltrane;
using testsupport::DevServerProcess;

namespace {

// False also while there is no list yet, so it can be polled from the start. Entries of another
// shape are passed over.
bool listHolds(const std::string& title)
{
    auto list = DataLoader::loader().notificationArray();
    if (!list)
        return false;
    for (const auto& entry : *list)
        if (entry.isDictionary())
            if (const auto* found = entry.dictionary().find("title");
                found && found->isString() && found->string() == title)
                return true;
    return false;
}

// A failed request counts as "not yet", so the caller can keep asking. This is only a text search
// for the key and some string; the test compares the token itself afterwards.
bool serverKnowsToken(const DevServerProcess& server, const std::string& udid)
{
    auto summary = HttpClient::get(server.adminUrl("/devserver/device?udid=" + udid));
    return summary.succeeded() && summary.response->body.find("<key>pushTokens</key>") != std::string::npos
        && summary.response->body.find("<string>") != std::string::npos;
}

} // namespace

// The whole road as the app runs it: start-up registers, the token is posted with the handset's
// body, an admin adds a notice, the long-poll brings it, and the app refreshes its notices and
// clears the icon badge.
TEST(PushDelivery, ANoticeAddedOnTheServerReachesTheRunningAppWithinOnePoll)
{
    // Declared first and so destroyed last, after the push service and the observer.
    testsupport::DevServerSession session;
    NotificationTasks::install();
    SettingsStore::shared().setValue(SettingsKey::CodeKey, PlistValue(""));
    auto delegate = std::make_shared<AppDelegate>();
    std::vector<int> badges;
    int refreshed = 0;
    auto observer = NotificationCenter::defaultCenter().addObserver(
        DataLoader::notificationListNotification, [&](const auto&) { ++refreshed; });

    PushService::Handlers handlers;
    handlers.didRegister = [&](const std::vector<std::uint8_t>& token) {
        delegate->didRegisterForRemoteNotificationsWithDeviceToken(token);
    };
    handlers.didReceive = [&](const PlistDictionary&) { delegate->didReceiveRemoteNotification(); };
    // The address is a function, so the setting is read when the service asks for it, not fixed
    // here.
    PushService push(
        Sandbox::libraryDirectory() / "PushToken",
        [] { return SettingsStore::shared().string(SettingsKey::ServerUrl); }, handlers);
    // The hooks refer to the push service, so it is built before them, and they must be set before
    // the launch call, which triggers registration.
    AppDelegate::Hooks hooks;
    hooks.registerForRemoteNotifications = [&](int types) {
        EXPECT_EQ(types, 7);
        push.start();
    };
    hooks.setApplicationIconBadgeNumber = [&](int number) { badges.push_back(number); };
    delegate->setHooks(hooks);
    delegate->didFinishLaunchingWithOptions(std::nullopt);

    const DevServerProcess& server = session.server();
    std::string udid = DeviceIdentity::uniqueIdentifier();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        RunLoop::main().post([] {}); // look again after each turn: the server is asked, not waited on
        return serverKnowsToken(server, udid);
    }));
    // The same path as the service uses, so this loads the token already kept there instead of
    // making another.
    auto token = PushToken::loadOrCreate(Sandbox::libraryDirectory() / "PushToken");
    ASSERT_TRUE(token);
    auto summary = HttpClient::get(server.adminUrl("/devserver/device?udid=" + udid));
    EXPECT_NE(summary.response->body.find(PushToken::hex(*token)), std::string::npos) << summary.response->body;

    // Runs as a command of its own on the server's data directory, so the running server has to
    // notice the new entry itself.
    auto added = DevServerProcess::runToEnd({ "admin", "--data", (session.home().path() / "server").string(),
        "add-notification", "--title", "今晚停电检修" });
    ASSERT_EQ(added.status, 0);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return listHolds("今晚停电检修"); }));
    // More than one refresh is fine, but the badge must have been set exactly once, to 0.
    EXPECT_GE(refreshed, 1);
    EXPECT_EQ(badges, (std::vector<int> { 0 }));
    // Stopping comes first so that no further arrival starts a load while the loader is finishing.
    push.stop();
    DataLoader::loader().waitUntilIdle();
}
