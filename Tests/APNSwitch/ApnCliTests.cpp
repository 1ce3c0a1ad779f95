/*
 * Runs the built command line program as a child process and checks its exit codes, its two output
 * streams and the files it leaves. Each test has a fixture with a temporary home, and that home is
 * what one run passes on to the next: records added by the first run are listed, switched or
 * edited by later ones. Most runs go through run(), which waits for the process to end; the
 * serving test starts its process directly because it has to interrupt it.
 */
#include "APNSwitch/ChildProcess.h"
#include "BuildPaths.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

using namespace veltrane;

namespace {

// The address a publication opens: the first publishing port, or a later one of its sequence when
// tests running side by side hold the earlier ones.
std::regex publishedAddress(const std::string& apn)
{
    // The three alternatives cover 32345 to 32349, 32350 to 32399 and 32400 to 32999, so together
    // any port from 32345 to 32999. The newline belongs to the pattern: the address has to end its
    // line.
    return std::regex("http://127\\.0\\.0\\.1:(3234[5-9]|323[5-9][0-9]|32[4-9][0-9]{2})/" + apn + "\\.mobileconfig\n");
}

class ApnCliTest : public ::testing::Test {
protected:
    testsupport::TemporaryHome home;

    // Each run writes its output to a folder of its own, so no reader sees an earlier run's text.
    std::filesystem::path outputFolder()
    {
        auto folder = home.path() / ("run" + std::to_string(++_runs));
        std::filesystem::create_directories(folder);
        return folder;
    }
    int _runs = 0;

    struct Outcome {
        int exitCode;
        std::string out;
        std::string err;
    };
    Outcome run(std::vector<std::string> arguments)
    {
        // The program, the home option and the apn command go in front, so { "list", "internet" }
        // runs as veltrane-cli --home, the home's path, apn list internet.
        arguments.insert(arguments.begin(),
            { std::string(VELTRANE_BINARY_DIR) + "/Sources/App/veltrane-cli", "--home", home.path().string(), "apn" });
        testsupport::ChildProcess cli(arguments, outputFolder());
        // The process has to end before its output is read, or the texts could be incomplete.
        int exitCode = cli.wait();
        return { exitCode, cli.standardOutput(), cli.standardError() };
    }
};

} // namespace

TEST_F(ApnCliTest, ListShowsTheBuiltInRecordsWithoutPasswords)
{
    // The built-in records belong to the internet list; an intranet list without records prints
    // nothing at all.
    EXPECT_EQ(run({ "list", "intranet" }).out, "");
    auto added = run({ "add", "internet", "--desc", "Office", "--apn", "corp", "--user", "me", "--pwd", "hunter2",
        "--ip", "10.1.1.1" });
    ASSERT_EQ(added.exitCode, 0) << added.err;
    auto list = run({ "list", "internet" });
    EXPECT_EQ(list.exitCode, 0);
    // The columns are flag, description, apn, user, address and port, parted by tabs. With user
    // and address empty, three tabs stand between the apn and the port.
    EXPECT_NE(list.out.find("NO\tHexlyn3G-ravelo\travelo\t\t\t0\n"), std::string::npos);
    EXPECT_NE(list.out.find("NO\tHexlyn3G-tesmik\ttesmik\t\t\t0\n"), std::string::npos);
    EXPECT_NE(list.out.find("NO\tOffice\tcorp\tme\t10.1.1.1\t0\n"), std::string::npos);
    EXPECT_EQ(list.out.find("hunter2"), std::string::npos);
}

TEST_F(ApnCliTest, FormChecksGiveTheirMessagesAndWriteNothing)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        { { "add", "intranet", "--apn", "a" }, "error: 请填写描述" },
        { { "add", "intranet", "--desc", "  ", "--apn", "a" }, "error: 请填写描述" },
        { { "add", "intranet", "--desc", "d" }, "error: 请填写apn" },
        { { "add", "intranet", "--desc", "d", "--apn", "net中" }, "error: APN不能输入中文" },
        { { "add", "intranet", "--desc", "d", "--apn", "../up" }, "error: APN不能含有“/”，也不能是“.”或“..”" },
    };
    for (auto& testCase : cases) {
        auto outcome = run(testCase.arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, testCase.message + "\n");
    }
    // A port that is not a number ends with exit code 2, apart from the 1 that goes with the form
    // messages.
    EXPECT_EQ(run({ "add", "intranet", "--desc", "d", "--apn", "a", "--port", "80a" }).exitCode, 2);
    // The documents folder need not exist when nothing was saved, so a missing folder passes as
    // well as an empty one.
    EXPECT_TRUE(!std::filesystem::exists(home.documents()) || std::filesystem::is_empty(home.documents()));
}

TEST_F(ApnCliTest, ActivateEditAndDeleteFollowTheStore)
{
    // The blanks around the description and the apn are trimmed on saving: the steps below ask for
    // vpn.corp and expect 专线. The ampersand in the password is there for the XML check on the
    // profile.
    ASSERT_EQ(run({ "add", "intranet", "--desc", " 专线 ", "--apn", " vpn.corp ", "--pwd", "a&b" }).exitCode, 0);
    EXPECT_EQ(run({ "current" }).out, "暂无APN配置\n");
    std::ofstream(home.documents() / "CurrentAPNFileName").close(); // empty, as if cleared from outside
    EXPECT_EQ(run({ "current" }).out, "暂无APN配置\n");

    auto activated = run({ "activate", "intranet", "vpn.corp", "--serve", "0", "--no-browser" });
    ASSERT_EQ(activated.exitCode, 0) << activated.err;
    EXPECT_NE(activated.out.find("YES\t专线\tvpn.corp"), std::string::npos);
    EXPECT_TRUE(std::regex_search(activated.out, publishedAddress("vpn.corp"))) << activated.out;
    EXPECT_EQ(run({ "current" }).out, "专网(专线)\n");

    auto profile = run({ "profile", "vpn.corp" });
    EXPECT_NE(profile.out.find("<string>a&amp;b</string>"), std::string::npos);
    auto checked = run({ "profile", "vpn.corp", "--check" });
    EXPECT_EQ(checked.exitCode, 0) << checked.out;
    EXPECT_EQ(checked.out, "the profile of \"vpn.corp\" conforms to the schema\n");
    // A profile changed by hand afterwards is reported line by line.
    {
        std::string text = profile.out;
        // The 20 characters are the length of the whole element with its zero. The first such
        // element is the proxy port, as the path in the report below shows, and 70000 is above the
        // highest port number.
        text.replace(text.find("<integer>0</integer>"), 20, "<integer>70000</integer>");
        std::ofstream(home.documents() / "vpn.corp.mobileconfig") << text;
    }
    auto departing = run({ "profile", "vpn.corp", "--check" });
    EXPECT_EQ(departing.exitCode, 1);
    EXPECT_EQ(departing.out, "PayloadContent[0].DefaultsData.apns[0].proxyPort: 70000 is above 65535\n");
    EXPECT_EQ(departing.err, "error: the profile of \"vpn.corp\" does not conform to the schema\n");

    // The edit renames the record, turns the cleared port into 0 and switches the flag off, while
    // the description it was not given stays.
    auto edited = run({ "edit", "intranet", "vpn.corp", "--apn", "vpn2", "--port", "" });
    ASSERT_EQ(edited.exitCode, 0) << edited.err;
    EXPECT_EQ(edited.out, "NO\t专线\tvpn2\t\t\t0\n");
    EXPECT_EQ(run({ "current" }).out, "专网(专线)\n");
    // The profile under the old apn went away with the rename.
    EXPECT_EQ(run({ "profile", "vpn.corp" }).exitCode, 1);

    // The record is now called vpn2, so the old apn finds no record. The next step keeps the
    // record but removes its profile, which gives a different message.
    auto deactivated = run({ "activate", "intranet", "vpn.corp", "--serve", "0", "--no-browser" });
    EXPECT_EQ(deactivated.err, "error: 请检查您填写的apn\n");
    std::filesystem::remove(home.documents() / "vpn2.mobileconfig");
    EXPECT_EQ(run({ "activate", "intranet", "vpn2", "--no-browser" }).err, "error: 当前apn不存在\n");
    // The edit left the only intranet record inactive, so there is nothing for a quick install to
    // publish.
    EXPECT_EQ(run({ "quick", "intranet", "--no-browser" }).exitCode, 1);

    EXPECT_EQ(run({ "delete", "intranet", "vpn2" }).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(home.documents() / "apninfo_vpn2"));
    EXPECT_EQ(run({ "delete", "internet", "ravelo" }).exitCode, 1);
}

TEST_F(ApnCliTest, QuickInstallPublishesTheActiveRecordAndServingStopsOnInterrupt)
{
    ASSERT_EQ(run({ "list", "internet" }).exitCode, 0);
    ASSERT_EQ(run({ "activate", "internet", "tesmik", "--serve", "0", "--no-browser" }).exitCode, 0);
    // Removed so that the text read at the end can only come from the quick install.
    std::filesystem::remove(home.documents() / "CurrentAPNFileName");

    testsupport::ChildProcess cli(
        { std::string(VELTRANE_BINARY_DIR) + "/Sources/App/veltrane-cli", "--home", home.path().string(), "apn",
            "quick", "internet", "--no-browser", "--serve", "120" },
        outputFolder());
    ASSERT_TRUE(cli.started());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 20 milliseconds, for 30 seconds at the longest, until a newline shows that the
    // address line is complete.
    while (cli.standardOutput().find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A full match, unlike the search in the test above: the address line has to be the whole
    // output.
    EXPECT_TRUE(std::regex_match(cli.standardOutput(), publishedAddress("tesmik"))) << cli.standardOutput();
    cli.signal(SIGINT);
    // An interrupt is the ordinary way to end serving, so the exit code is 0.
    EXPECT_EQ(cli.wait(), 0);
    std::ifstream current(home.documents() / "CurrentAPNFileName");
    std::string text((std::istreambuf_iterator<char>(current)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "公网(Hexlyn3G-tesmik)");
}
