/*
 * Runs the built CLI against a throwaway home and checks exit codes, stdout and stderr of its
 * urls, settings, open and fetch commands. Each run is a new process, so a setting reaches the
 * next command only through the home's files, and the tests set values before they read them. In
 * these tests 1 stands for an operation that failed, 2 for a wrong command line and 3 for
 * something that is absent or unreadable. Fetching talks to a server inside the test process with
 * hand-made answers, joining to a separate development server.
 */
#include "CliProcess.h"

#include "Platform/PlistValue.h"
#include "Support/DevServerProcess.h"
#include "Support/LoopbackServer.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace veltrane;
using testsupport::lines;
using testsupport::runCli;

namespace {

class CoreCommandsTest : public ::testing::Test {
protected:
    // Takes the arguments by value so it can put --home in front without touching the caller's
    // list.
    std::vector<std::string> withHome(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), { "--home", _home.path().string() });
        return arguments;
    }
    testsupport::TemporaryHome _home;
};

} // namespace

TEST_F(CoreCommandsTest, UrlsPrintsEveryBuilderInOrder)
{
    auto before = runCli(withHome({ "urls" }));
    ASSERT_EQ(before.exitCode, 0) << before.err;
    auto rows = lines(before.out);
    // Each row is a name, a tab and the address. The rows are checked by position, so adding or
    // moving a builder changes the indexes used below.
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[0].substr(0, rows[0].find('\t')), "getCompanyConfigUrl");
    EXPECT_EQ(rows[3], "getDeviceInfoPostUrl\t"); // nothing without a server
    EXPECT_EQ(rows[14], "getContactsChangeIdUrl\t");

    ASSERT_EQ(runCli(withHome({ "settings", "set", "ServerUrl", "http://b:1" })).exitCode, 0);
    auto after = lines(runCli(withHome({ "urls", "--start", "40", "--count", "20", "--id", "a b" })).out);
    // --start and --count become start and size in the query, and the space in the id is encoded
    // as %20, not as a plus sign.
    EXPECT_TRUE(after[4].ends_with("&start=40&size=20")) << after[4];
    EXPECT_TRUE(after[5].ends_with("&id=a%20b")) << after[5];
    // This row keeps the placeholders HOST and CODE even though ServerUrl is now set.
    EXPECT_EQ(after[2], "getEnrollOTAUrl\thttps://HOST/zefa/resource/ota/startEnroll?code=CODE&os=ios");
}

TEST_F(CoreCommandsTest, SettingsRoundTripAndMissingKeys)
{
    EXPECT_EQ(runCli(withHome({ "settings", "set", "CodeKey", "X" })).exitCode, 0);
    EXPECT_EQ(runCli(withHome({ "settings", "get", "CodeKey" })).out, "X\n");
    EXPECT_EQ(runCli(withHome({ "settings", "unset", "CodeKey" })).exitCode, 0);
    // A key that is not set gives 3, while a settings action that does not exist gives 2, so a
    // script can tell them apart.
    EXPECT_EQ(runCli(withHome({ "settings", "get", "CodeKey" })).exitCode, 3);
    EXPECT_EQ(runCli(withHome({ "settings", "frobnicate" })).exitCode, 2);
}

TEST_F(CoreCommandsTest, AnUnreadableSettingsFileIsRefusedThenMovedAsideByTheNextSave)
{
    // Cut off inside the closing string tag: it starts like a property list but cannot be parsed,
    // although a ServerUrl is visible in it.
    const std::string damaged = "<?xml version=\"1.0\"?><plist><dict><key>ServerUrl</key><string>http://h:1</str";
    auto path = _home.documents() / "Settings.plist";
    std::filesystem::create_directories(_home.documents());
    std::ofstream(path, std::ios::binary) << damaged;

    // Commands that only read must refuse with a single line on stderr and nothing on stdout, so
    // that damage is not taken for empty settings.
    for (std::vector<std::string> command :
        { std::vector<std::string> { "settings", "dump" }, { "settings", "get", "ServerUrl" } }) {
        auto refused = runCli(withHome(command));
        EXPECT_EQ(refused.exitCode, 3) << command.back();
        EXPECT_NE(refused.err.find("the settings file cannot be read"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("Settings.plist"), std::string::npos) << refused.err;
        EXPECT_EQ(lines(refused.err).size(), 1u) << refused.err;
        EXPECT_EQ(refused.out, "");
    }

    // Saving succeeds where reading was refused. The damaged file is renamed with its bytes
    // unchanged, and the new one starts empty: the dump at the end holds CodeKey alone, with
    // nothing rescued from the old ServerUrl.
    auto saved = runCli(withHome({ "settings", "set", "CodeKey", "X" }));
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_NE(saved.err.find("moved aside to"), std::string::npos) << saved.err;
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(_home.documents()))
        if (entry.path().filename().string().starts_with("Settings.plist.unreadable-"))
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream kept(aside.front(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);

    auto dump = runCli(withHome({ "settings", "dump" }));
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(PlistValue::parse(dump.out), PlistValue(PlistDictionary { { "CodeKey", "X" } }));
}

TEST_F(CoreCommandsTest, SettingsGetPrintsDatesInIso8601AndDataInBase64)
{
    std::filesystem::create_directories(_home.documents());
    // Dates are given in seconds from 1970, negative before it. The early one is 36,889 days
    // before 1970 plus 6,612 seconds, which is 1 January 1869 at 01:50:12.
    PlistValue stored(PlistDictionary {
        { "Joined", PlistDate { 4102444800.0 } }, // 2100-01-01
        { "Early", PlistDate { -3187202988.0 } },
        { "Precise", PlistDate { 1700000000.25 } },
        { "Blob", PlistData { 0, 1, 2, 0xfb, 0xff } },
        { "Empty", PlistData {} },
    });
    ASSERT_TRUE(stored.writeFile(_home.documents() / "Settings.plist", PlistValue::Format::Binary));
    struct Case {
        const char* key;
        const char* shown;
    };
    // Milliseconds appear only when the date has a fraction, so .25 prints as .250 and the other
    // two end at the seconds. The bytes 0xfb 0xff bring out the "+" and "/" of the standard Base64
    // alphabet and, being a group of two, one "=" of padding. Empty data prints a bare line break
    // with exit 0, which keeps it distinct from a missing key.
    const Case cases[] = {
        { "Joined", "2100-01-01T00:00:00Z\n" },
        { "Early", "1869-01-01T01:50:12Z\n" },
        { "Precise", "2023-11-14T22:13:20.250Z\n" },
        { "Blob", "AAEC+/8=\n" },
        { "Empty", "\n" },
    };
    for (const auto& each : cases) {
        auto shown = runCli(withHome({ "settings", "get", each.key }));
        EXPECT_EQ(shown.exitCode, 0) << each.key << shown.err;
        EXPECT_EQ(shown.out, each.shown) << each.key;
    }
}

TEST_F(CoreCommandsTest, OpenRefusesOtherSchemesAndTakesAddressesWithoutCode)
{
    EXPECT_EQ(runCli(withHome({ "open", "http://evil/?code=1" })).exitCode, 2);
    // An address without a code is still accepted: its host and port are stored as ServerUrl, with
    // http in place of the zefa scheme.
    auto taken = runCli(withHome({ "open", "zefa://host:81" }));
    EXPECT_EQ(taken.exitCode, 0) << taken.err;
    EXPECT_EQ(runCli(withHome({ "settings", "get", "ServerUrl" })).out, "http://host:81\n");
}

TEST_F(CoreCommandsTest, FetchExitCodesFollowTheResult)
{
    auto noServer = runCli(withHome({ "fetch", "apps" }));
    EXPECT_EQ(noServer.exitCode, 1);
    EXPECT_NE(
        noServer.err.find("error: not joined: no server address; run `veltrane-cli join CODE`"), std::string::npos)
        << noServer.err;

    testsupport::LoopbackServer server;
    // List and detail share one path and differ by the id parameter. The detail answer is a web
    // page sent with a success status, so the request itself works and only reading the answer as
    // a property list can fail.
    server.server().Get(
        "/zefa/resource/notificationSurvey", [](const httplib::Request& request, httplib::Response& response) {
            if (request.has_param("id"))
                response.set_content("<html>no</html>", "text/html");
            else
                response.set_content(
                    PlistValue(PlistArray { PlistDictionary { { "id", 3 }, { "title", "通知" } } }).toXml(),
                    "text/xml");
        });
    server.start();
    runCli(withHome({ "settings", "set", "ServerUrl", server.baseUrl() }));

    auto list = runCli(withHome({ "fetch", "notifications" }));
    EXPECT_EQ(list.exitCode, 0) << list.err;
    auto parsed = PlistValue::parse(list.out);
    ASSERT_TRUE(parsed && parsed->isArray());
    EXPECT_EQ(parsed->array().front().get("title")->string(), "通知");

    auto detail = runCli(withHome({ "fetch", "notification", "3" }));
    // An answer that arrives but cannot be used is exit 3, whereas having no server address above
    // was exit 1.
    EXPECT_EQ(detail.exitCode, 3);
    EXPECT_NE(detail.err.find("no usable answer"), std::string::npos);
}

TEST_F(CoreCommandsTest, HomeIsTakenAnywhereOnTheLine)
{
    std::string home = _home.path().string();
    ASSERT_EQ(runCli({ "settings", "set", "ServerUrl", "http://a.example", "--home", home }).exitCode, 0);
    // The option and its value are taken out wherever they stand: before the command, between its
    // words or after the last argument.
    for (const auto& arguments : { std::vector<std::string> { "--home", home, "settings", "get", "ServerUrl" },
             std::vector<std::string> { "settings", "--home", home, "get", "ServerUrl" },
             std::vector<std::string> { "settings", "get", "ServerUrl", "--home", home } }) {
        auto outcome = runCli(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(outcome.out, "http://a.example\n");
    }
    EXPECT_NE(runCli({ "contacts", "backup", "--help" }).out.find("--home"), std::string::npos);
}

TEST_F(CoreCommandsTest, UnknownCommandIsNamed)
{
    auto outcome = runCli(withHome({ "fetchh", "news" }));
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("error: unknown command \"fetchh\""), std::string::npos) << outcome.err;
}

// The server and the CLI get separate folders under one temporary home, so neither works in the
// other's files.
TEST(RefusedJoinCommandTest, AJoinTheServerRefusesFailsAndOpensNothing)
{
    testsupport::TemporaryHome home;
    testsupport::DevServerProcess server;
    server.start(home.path() / "server");
    // Opens a join address for the server's current plain HTTP port with the given code;
    // --no-browser keeps the run from opening a page on the machine.
    auto open = [&](const std::string& code) {
        return runCli({ "--home", (home.path() / "device").string(), "open", "--no-browser",
            "zefa://127.0.0.1:" + std::to_string(server.ports().http) + "?code=" + code });
    };

    auto refused = open("NOTACODE");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("error: 管理服务器不接受这个激活码（HTTP 404），请重新输入激活码\n"), std::string::npos)
        << refused.err;
    // A refused code must stop the join early: no configuration is reported as downloaded and no
    // enrolment address is printed.
    EXPECT_EQ(refused.out.find("configuration files downloaded"), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find("https://"), std::string::npos) << refused.out;

    auto joined = open("DEMO0000000000000001");
    EXPECT_EQ(joined.exitCode, 0) << joined.err;
    // The join came in over the HTTP port, but the enrolment address it prints is https on the
    // server's TLS port.
    EXPECT_NE(
        joined.out.find("https://127.0.0.1:" + std::to_string(server.ports().tls) + "/zefa/resource/ota/startEnroll"),
        std::string::npos)
        << joined.out;
}
