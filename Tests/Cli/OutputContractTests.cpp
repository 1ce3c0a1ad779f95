// What a person and a script meet: every failure is one "error: " line with its exit code, and a
// listing comes as text by default or as one property list with --plist.
#include "CliProcess.h"

#include "Platform/PlistValue.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace veltrane;
using testsupport::lines;
using testsupport::runCli;

namespace {

// Googletest builds a new fixture object for each test, so each test starts with its own home
// folder, while the commands inside one test share it: what one command saves, the next one reads.
class OutputContractTest : public ::testing::Test {
protected:
    // Puts the home option in front of the given words. An empty argument list thus reaches the
    // program as just the option and its folder, with no command.
    testsupport::CliOutcome cli(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), { "--home", _home.path().string() });
        return runCli(arguments);
    }
    // Parses stdout as one property list; fails the test when it is not one.
    PlistValue plistOf(const testsupport::CliOutcome& outcome)
    {
        // These are EXPECT and not ASSERT because a fatal assertion can't be used in a function
        // that returns a value. On a failed parse the caller gets a default PlistValue and goes on
        // to its own comparison.
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        auto parsed = PlistValue::parse(outcome.out);
        EXPECT_TRUE(parsed.has_value()) << outcome.out;
        return parsed.value_or(PlistValue());
    }
    testsupport::TemporaryHome _home;
};

} // namespace

// Checks exit code, stderr and stdout together for each bad command line. In this table 2 goes
// with a command line that is refused, 3 with a setting that has no value, and 1 with a request
// that was understood but could not be met.
TEST_F(OutputContractTest, EveryFailureIsOneErrorLineWithItsExitCode)
{
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string firstLine; // the start of stderr's first line
    };
    // The case with an empty --home carries that option twice, since cli() puts a valid one first;
    // the expected error means the later one is checked too.
    const Case cases[] = {
        { { "settings", "frobnicate" }, 2, "error: unknown command \"settings frobnicate\"" },
        { { "apn", "lst" }, 2, "error: unknown command \"apn lst\"" },
        { { "settings", "get" }, 2, "error: KEY is required" },
        { { "settings", "set", "K", "maybe", "--bool" }, 2, "error: a boolean is true or false, not maybe" },
        { { "settings", "get", "Nope" }, 3, "error: no usable answer: the settings hold no value for Nope" },
        { { "open", "http://host/?code=1" }, 2, "error: not a zefa:// launch address" },
        { { "join", "SHORT" }, 2, "error: the activation code must be exactly 20 characters" },
        { { "report", "carrier" }, 1,
            "error: nothing sent: not joined: no server address; run `veltrane-cli join CODE`" },
        { { "apn", "quick", "intranet", "--no-browser" }, 1, "error: no active APN in 专网; its list:" },
        { { "apn", "profile", "none" }, 1, "error: no profile for \"none\"" },
        { { "traffic", "pass", "--date", "2025-13-01" }, 2, "error: not a date (YYYY-MM-DD)" },
        { { "contacts", "show", "99" }, 1, "error: no person 99" },
        { {}, 2, "error: a command is required (veltrane-cli --help shows the usage)" },
        { { "fetch" }, 2, "error: a command is required (veltrane-cli fetch --help shows the usage)" },
        { { "join" }, 2, "error: CODE is required (veltrane-cli join --help shows the usage)" },
        { { "fetch", "news", "-1", "20" }, 2, "error: START: \"-1\" is below 0" },
        { { "fetch", "news", "abc", "20" }, 2, "error: START: \"abc\" is not a whole number" },
        { { "fetch", "news", "0", "0" }, 2, "error: COUNT: \"0\" is below 1" },
        { { "apn", "quick", "internet", "--serve", "-3" }, 2, "error: --serve: \"-3\" is below 0" },
        { { "apn", "quick", "internet", "--serve", "abc" }, 2, "error: --serve: \"abc\" is not a number" },
        { { "news", "--frob" }, 2, "error: unexpected argument: --frob (veltrane-cli news --help shows the usage)" },
        { { "news", "--home", "" }, 2, "error: --home: needs a folder, not an empty name" },
    };
    for (const auto& testCase : cases) {
        auto outcome = cli(testCase.arguments);
        std::string line;
        for (const auto& argument : testCase.arguments)
            line += argument + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(outcome.exitCode, testCase.exitCode) << outcome.err;
        // A prefix match leaves the rest of the line open, such as the list that follows "its
        // list:" for the quick APN.
        EXPECT_TRUE(outcome.err.starts_with(testCase.firstLine)) << outcome.err;
        // A usage hint has to sit inside the error line itself; on a line of its own it would make
        // the count 2.
        EXPECT_EQ(lines(outcome.err).size(), 1u) << "one line, no log line or hint line: " << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
}

// A command that saves something fails when the home cannot hold it, rather than report a change
// that was never kept.
TEST_F(OutputContractTest, AHomeThatCannotBeWrittenIsAnError)
{
    testsupport::TemporaryHome blocked;
    // A plain file takes the name of the folder, so the folder can't be created whatever the
    // permissions of the user who runs the tests. The temporary stream closes at the end of the
    // statement, before a command looks at the home.
    std::ofstream(blocked.path() / "Documents") << "a file where the folder should be";
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>> {
             { "apn", "activate", "internet", "tesmik", "--no-browser", "--serve", "0" },
             { "join", "ABCDEFGHIJ0123456789", "--no-browser" },
             { "settings", "set", "Key", "value" },
             { "contacts", "add", "--first", "Ada" },
         }) {
        // Built by hand because cli() would point the command at the fixture's own home.
        std::vector<std::string> line { "--home", blocked.path().string() };
        line.insert(line.end(), arguments.begin(), arguments.end());
        auto outcome = runCli(line);
        SCOPED_TRACE(arguments.front());
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.err.starts_with("error: the home folder " + blocked.path().string() + " cannot be written"))
            << outcome.err;
        EXPECT_EQ(lines(outcome.err).size(), 1u) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
}

// What only reads leaves the home as it found it: no traffic pass, no ledger, no settings file.
// Opening a notice marks it read, as the screen does, and keeps nothing else.
TEST_F(OutputContractTest, CommandsThatReadWriteNothing)
{
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        { { "news", "--cached" }, {} },
        { { "apps", "--cached" }, {} },
        { { "notifications", "--cached" }, {} },
        { { "notifications", "open", "7" }, { "Library/Caches/ReadStatus.plist" } },
        { { "settings", "dump" }, {} },
        { { "traffic", "plan", "show" }, {} },
        { { "urls" }, {} },
    };
    for (const auto& testCase : cases) {
        // A new home for each case keeps the file left by one command from being counted against
        // the next.
        testsupport::TemporaryHome fresh;
        std::vector<std::string> line { "--home", fresh.path().string() };
        line.insert(line.end(), testCase.arguments.begin(), testCase.arguments.end());
        // The exit code isn't checked: what counts here is which files the command leaves behind.
        runCli(line);
        std::vector<std::string> written;
        // Directories are skipped, so a command may create empty folders. The walk has no fixed
        // order, which doesn't matter while a case expects at most one file; with two, the vectors
        // would need sorting before the comparison.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(fresh.path()))
            if (!entry.is_directory())
                written.push_back(entry.path().lexically_relative(fresh.path()).string());
        EXPECT_EQ(written, testCase.written) << testCase.arguments.front();
    }
}

TEST_F(OutputContractTest, ApnListNamesItsColumnsAndNeverShowsThePassword)
{
    EXPECT_EQ(cli({ "apn", "list", "intranet" }).out, "") << "an empty list prints no header";
    // No user or proxy is given, so the listings below have to show both as empty rather than
    // leave them out.
    ASSERT_EQ(cli({ "apn", "add", "intranet", "--desc", "专线", "--apn", "vpn", "--pwd", "hunter2", "--port", "80" })
                  .exitCode,
        0);

    auto text = lines(cli({ "apn", "list", "intranet" }).out);
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0], "ACTIVE\tDESCRIPTION\tAPN\tUSER\tPROXY\tPORT");
    // Three tabs in a row after the APN hold the places of the empty USER and PROXY columns, so
    // the port stays in column six.
    EXPECT_EQ(text[1], "NO\t专线\tvpn\t\t\t80");

    auto listing = cli({ "apn", "list", "intranet", "--plist" });
    // Searched in the raw output, before parsing, so the password would be found under any key.
    EXPECT_EQ(listing.out.find("hunter2"), std::string::npos);
    EXPECT_EQ(plistOf(listing),
        PlistValue(PlistArray { PlistDictionary { { "active", false }, { "description", "专线" }, { "apn", "vpn" },
            { "user", "" }, { "proxy", "" }, { "port", "80" } } }));
    EXPECT_EQ(plistOf(cli({ "apn", "list", "internet", "--plist" })).array().size(), 2u) << "the built-in records";
    EXPECT_EQ(plistOf(cli({ "apn", "delete", "intranet", "vpn", "--plist" })), PlistValue(PlistArray {}))
        << "what the list holds after the delete";
}

// Walks from the text to the property list: each text line needs its key and the same value there,
// apart from the missing carrier.
TEST_F(OutputContractTest, PropertyListsHoldWhatTheTextShows)
{
    ASSERT_EQ(cli({ "settings", "set", "ServerUrl", "http://a.example:81" }).exitCode, 0);
    for (const char* command : { "urls", "device" }) {
        SCOPED_TRACE(command);
        auto text = lines(cli({ command }).out);
        auto listing = plistOf(cli({ command, "--plist" }));
        ASSERT_TRUE(listing.isDictionary());
        for (const auto& line : text) {
            // Splits at the first tab, so a value may hold further tabs. In a line without a tab,
            // find gives npos: the key is then the whole line, and tab + 1 wraps to 0.
            auto tab = line.find('\t');
            const PlistValue* value = listing.get(line.substr(0, tab));
            // Having no carrier is put into words in the text but is a missing key in the property
            // list.
            if (line == "carrier\tnone (no SIM)") {
                EXPECT_EQ(value, nullptr);
                continue;
            }
            ASSERT_NE(value, nullptr) << line;
            EXPECT_EQ(value->text(), line.substr(tab + 1));
        }
    }
}

TEST_F(OutputContractTest, TrafficLedgerAsAPropertyListCountsBytesAndKeepsAlertsOffStdout)
{
    EXPECT_EQ(plistOf(cli({ "traffic", "show", "--plist" })), PlistValue(PlistArray {}));
    // A plan of 1000 bytes lies below the 300 + 900 = 1200 cellular bytes written next, so the
    // pass has an alert to print.
    ASSERT_EQ(cli({ "traffic", "plan", "set", "1000" }).exitCode, 0);
    auto counters = _home.path() / "counters";
    // Each line is an interface name, bytes sent, then bytes received: "en0 10 20" becomes
    // wifiSent 10 and wifiReceived 20 below.
    std::ofstream(counters) << "en0 10 20\npdp_ip0 300 900\n";

    auto pass = cli({ "traffic", "pass", "--counters", counters.string(), "--date", "2025-03-15", "--plist" });
    // An alert on stdout would break the property list that plistOf() parses below, so it has to
    // come on stderr.
    EXPECT_NE(pass.err.find("alert: "), std::string::npos) << pass.err;
    const PlistValue expected(PlistArray { PlistDictionary { { "month", "2025-03" }, { "wifiReceived", 20u },
        { "wifiSent", 10u }, { "WWANReceived", 900u }, { "WWANSent", 300u } } });
    EXPECT_EQ(plistOf(pass), expected);
    EXPECT_EQ(plistOf(cli({ "traffic", "show", "--plist" })), expected);
}

TEST_F(OutputContractTest, TrafficLedgerAsCsvHoldsOneRowPerMonthWithTheListsCounters)
{
    EXPECT_EQ(cli({ "traffic", "show", "--csv" }).out, "month,wifiReceived,wifiSent,WWANReceived,WWANSent\n");
    auto counters = _home.path() / "counters";
    std::ofstream(counters) << "en0 10 20\npdp_ip0 300 900\n";
    ASSERT_EQ(cli({ "traffic", "pass", "--counters", counters.string(), "--date", "2025-03-15" }).exitCode, 0);
    // Opening the stream again truncates the file, so the April pass sees the new readings alone.
    // 5000000000 does not fit in 32 bits, so a CSV that cut it down would differ from a property
    // list that keeps it whole.
    std::ofstream(counters) << "en0 4000000000 5000000000\npdp_ip0 3000 9000\n";
    ASSERT_EQ(cli({ "traffic", "pass", "--counters", counters.string(), "--date", "2025-04-15" }).exitCode, 0);

    // The expected text is built from the property list instead of fixed numbers, which ties the
    // two formats together: same months, same order, same counters.
    std::string expected = "month,wifiReceived,wifiSent,WWANReceived,WWANSent\n";
    const PlistValue listing = plistOf(cli({ "traffic", "show", "--plist" }));
    for (const auto& month : listing.array()) {
        expected += month.get("month")->text();
        for (const char* counter : { "wifiReceived", "wifiSent", "WWANReceived", "WWANSent" })
            expected += "," + month.get(counter)->text();
        expected += "\n";
    }
    auto csv = cli({ "traffic", "show", "--csv" });
    EXPECT_EQ(csv.exitCode, 0);
    EXPECT_EQ(csv.out, expected);
    // The header and one row each for March and April make three line ends. Without this, two
    // equally empty ledgers would pass the comparison above.
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 3);
    EXPECT_NE(cli({ "traffic", "show", "--csv", "--plist" }).exitCode, 0);
}

TEST_F(OutputContractTest, ContactsShowNamesEveryFieldInTextAndPropertyList)
{
    // An entry is a label, a colon and a value: "work:QQ:123" is label, service and user name. The
    // address takes its parts between semicolons, and the empty third part drops out of the
    // listing below.
    ASSERT_EQ(cli({ "contacts", "add", "--first", "张", "--last", "三", "--job", "工程师", "--birthday", "1990-01-02",
                      "--phone", "手机:138", "--phone", "工作:010", "--im", "work:QQ:123", "--address",
                      "home:路1;北京;;100000;中国" })
                  .exitCode,
        0);

    auto shown = cli({ "contacts", "show", "1" });
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    auto text = lines(shown.out);
    ASSERT_EQ(text.size(), 10u) << shown.out;
    const std::vector<std::string> expected = { "recordId\t1", "firstName\t张", "lastName\t三", "jobTitle\t工程师" };
    EXPECT_EQ(std::vector<std::string>(text.begin(), text.begin() + 4), expected);
    // The date depends on the time of the run, so the check is limited to its start and its
    // closing Z.
    EXPECT_TRUE(text[4].starts_with("modificationDate\t20") && text[4].ends_with("Z")) << text[4];
    EXPECT_EQ(text[5], "birthday\t1990-01-02");
    EXPECT_EQ(text[6], "phone\t手机\t138");
    EXPECT_EQ(text[7], "phone\t工作\t010");
    EXPECT_EQ(text[8], "instantMessage\twork\tservice=QQ; username=123");
    EXPECT_EQ(text[9], "address\thome\tstreet=路1; city=北京; postalCode=100000; country=中国");

    auto record = plistOf(cli({ "contacts", "show", "1", "--plist" }));
    ASSERT_TRUE(record.isDictionary());
    for (const auto& [key, value] : record.dictionary())
        EXPECT_EQ(key.find_first_of("0123456789"), std::string::npos) << "a raw key: " << key;
    EXPECT_EQ(record.get("firstName")->text(), "张");
    EXPECT_EQ(record.get("phone")->array().size(), 2u);

    EXPECT_EQ(plistOf(cli({ "contacts", "list", "--plist" })),
        PlistValue(PlistArray { PlistDictionary { { "recordId", 1 }, { "names", "张 三" } } }));
}
