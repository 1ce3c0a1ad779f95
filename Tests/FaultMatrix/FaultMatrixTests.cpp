// One table: each exchange of the management interface × each way a server can fail. A cell runs
// the veltrane-cli command that makes the exchange against a development server staging that one
// fault, then checks the exit code (0 done, 1 error, 3 no usable answer) and that every file the
// handset had stored before is still there, unchanged, unless the command may legitimately rewrite
// it even when the exchange fails (a traffic pass keeps its ledger; opening a notice marks it read)
// or a usable answer replaces it (the offline copy of a feed).
#include "Cli/CliProcess.h"

#include "FaultMatrix/RefusingPort.h"
#include "FaultMatrix/StagedFault.h"
#include "FaultMatrix/StoredFiles.h"
#include "Platform/PlistValue.h"
#include "Support/DevServerProcess.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

using namespace veltrane;
namespace fs = std::filesystem;

namespace {

using Fault = testsupport::StagedFault;
using namespace veltrane::testsupport; // the staged faults and their names

constexpr int done = 0, error = 1, unusable = 3;

struct Exchange {
    std::string name;
    std::string where; // the fault selector of the dev server
    std::vector<std::vector<std::string>> prepare; // run against a healthy server first
    std::vector<std::string> command;
    std::set<std::string> mayChange; // file names the command may rewrite whatever the answer
    std::array<int, FaultCount> expected;
    std::set<std::string> refreshed = {}; // what a usable answer replaces (an offline copy, the restored book)
};

const std::vector<Exchange>& exchanges()
{
    const std::vector<std::string> join = { "join", "DEMO0000000000000001", "--no-browser" };
    const std::vector<std::string> oneContact = { "contacts", "add", "--last", "张三" };
    // Columns: refused, stall, reset, garbage, wrong root, 500 + good body, then the shapes: bom, utf16,
    // binary, text ok, empty, 404 + good body.
    const std::array<int, FaultCount> read
        = { error, error, error, unusable, unusable, done, done, done, done, unusable, unusable, done };
    const std::array<int, FaultCount> sent
        = { error, error, error, done, done, done, done, done, done, done, done, done };
    static const std::vector<Exchange> table = {
        // The company file failing alone does not end the join.
        { "configuration (sif)", "/zefa/resource/sif", {}, join, { "Settings.plist" },
            { error, done, done, done, done, done, done, done, done, done, done, done } },
        { "enrollment file (dmc)", "/zefa/resource/dmc", {}, join, { "Settings.plist" },
            { error, error, error, error, error, done, done, done, done, error, error, done } },
        // The app ignores a failed carrier report; the command says that the report did not get through.
        { "carrier report", "/zefa/resource/deviceinfo", {}, { "report", "carrier" }, {}, sent },
        // The app ignores the answer to the token post; the command says when it did not get through.
        { "push token post", "POST /zefa/resource/notificationSurvey", {}, { "report", "push-token" }, { "PushToken" },
            sent },
        { "notification list", "GET /zefa/resource/notificationSurvey", { { "notifications" } }, { "notifications" },
            {}, read, { "NotificationsCache.plist" } },
        { "notification detail", "/zefa/resource/notificationSurvey?id", { { "notifications" } },
            { "notifications", "open", "5" }, { "ReadStatus.plist" }, read },
        { "news list", "/zefa/resource/informationList?start", { { "news" } }, { "news" }, {}, read,
            { "NewsCache.plist" } },
        { "news detail", "/zefa/resource/informationList?id", { { "news" } }, { "news", "show", "48" }, {}, read },
        { "application catalogue", "/zefa/resource/softwarelist", { { "apps" } }, { "apps" }, {}, read,
            { "AppsCache.plist" } },
        { "traffic summary post", "/zefa/resource/traffic", {}, { "traffic", "pass", "--counters", "{counters}" },
            { "Settings.plist", "flowdata.fd", "{year}flowdata.xml" },
            { done, done, done, done, done, done, done, done, done, done, done, done } },
        // The address-book exchanges: a status that is no success fails; with success the upload's body
        // is not examined, and a status answer that holds no version is no backup on the server.
        { "contacts backup", "POST /zefa/resource/addressbook", { oneContact }, { "contacts", "backup" }, {},
            { error, error, error, done, done, error, done, done, done, done, done, error } },
        { "contacts latest version", "/zefa/resource/addressbook?status", { oneContact, { "contacts", "backup" } },
            { "contacts", "count" }, {},
            { error, error, error, done, done, error, done, done, done, done, done, error } },
        { "contacts version records", "/zefa/resource/addressbook?version",
            { oneContact, { "contacts", "backup" }, { "contacts", "delete", "1" } }, { "contacts", "restore" }, {},
            { error, error, error, error, error, error, done, done, done, error, error, error },
            { "AddressBook.sqlite" } }, // a restore that is done writes the persons back
        { "company directory", "/zefa/resource/addressBookList", {}, { "directory" }, {}, read },
    };
    return table;
}

std::string yearNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return std::to_string(1900 + local.tm_year);
}

class FaultMatrix : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        _seeded = new testsupport::TemporaryHome();
        testsupport::DevServerProcess seeding;
        seeding.start(_seeded->path() / "server");
        seeding.stop();
        ::setenv("VELTRANE_REQUEST_TIMEOUT", std::to_string(testsupport::stalledRequestTimeout).c_str(), 1);
        // The loader's first use runs a traffic pass; fixed counters keep its ledger as it was, so
        // the machine's own traffic between two commands does not count as a change.
        std::ofstream(_seeded->path() / "counters.txt") << "en0 500 700\n";
        ::setenv("VELTRANE_COUNTERS_FILE", (_seeded->path() / "counters.txt").c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete _seeded;
        _seeded = nullptr;
    }

    // Runs one cell; the exit code it gave, and what went wrong with the stored files (if anything).
    std::pair<int, std::string> runCell(const Exchange& exchange, Fault fault)
    {
        testsupport::TemporaryHome scratch;
        fs::path home = scratch.path() / "handset";
        fs::path data = scratch.path() / "server";
        fs::copy(_seeded->path() / "server", data, fs::copy_options::recursive);
        fs::path counters = scratch.path() / "counters.txt";
        std::ofstream(counters) << "en0 1000 2000\npdp_ip0 10 20\n";
        auto cli = [&](std::vector<std::string> arguments) {
            for (auto& argument : arguments)
                if (argument == "{counters}")
                    argument = counters.string();
            arguments.insert(arguments.begin(), { "--home", home.string() });
            return testsupport::runCli(arguments);
        };
        auto pointAt = [&](const std::string& server) {
            cli({ "settings", "set", "ServerUrl", server });
            // The activation screen's server comes from the PList resource.
            fs::create_directories(scratch.path() / "resources");
            PlistDictionary resource;
            resource.set("Cert", PlistValue(server));
            PlistValue(resource).writeFile(scratch.path() / "resources" / "PList.plist");
            ::setenv("VELTRANE_RESOURCES_DIR", (scratch.path() / "resources").c_str(), 1);
        };

        if (!exchange.prepare.empty()) {
            testsupport::DevServerProcess healthy;
            healthy.start(data);
            pointAt(healthy.baseUrl());
            for (const auto& step : exchange.prepare) {
                auto outcome = cli(step);
                EXPECT_EQ(outcome.exitCode, 0)
                    << exchange.name << ": preparing with " << step.front() << ": " << outcome.err;
            }
            healthy.stop();
        }

        testsupport::DevServerProcess faulty;
        testsupport::RefusingPort refusing;
        if (fault == Refused)
            pointAt("http://127.0.0.1:" + std::to_string(refusing.port()));
        else {
            faulty.start(data, { "--fault", exchange.where + "=" + faultModes[fault] });
            pointAt(faulty.baseUrl());
        }
        auto before = testsupport::StoredFiles::read(home);
        auto outcome = cli(exchange.command);
        auto after = testsupport::StoredFiles::read(home);

        auto lost = before.lostIn(after, [&](const std::string& name) {
            for (auto pattern : exchange.mayChange) {
                if (auto year = pattern.find("{year}"); year != std::string::npos)
                    pattern.replace(year, 6, yearNow());
                if (pattern == name)
                    return true;
            }
            return outcome.exitCode == done && exchange.refreshed.contains(name);
        });
        ::unsetenv("VELTRANE_RESOURCES_DIR");
        return { outcome.exitCode, lost };
    }

    static testsupport::TemporaryHome* _seeded;
};

testsupport::TemporaryHome* FaultMatrix::_seeded = nullptr;

TEST_F(FaultMatrix, EveryExchangeUnderEveryFault)
{
    std::ostringstream table;
    table << std::left << std::setw(28) << "exchange";
    for (auto name : faultNames)
        table << std::setw(17) << name;
    table << "\n";
    for (const auto& exchange : exchanges()) {
        table << std::setw(28) << exchange.name;
        for (int fault = 0; fault < FaultCount; ++fault) {
            auto [exitCode, lost] = runCell(exchange, static_cast<Fault>(fault));
            EXPECT_EQ(exitCode, exchange.expected[fault]) << exchange.name << " / " << faultNames[fault];
            EXPECT_EQ(lost, "") << exchange.name << " / " << faultNames[fault];
            std::string cell = "exit " + std::to_string(exitCode) + (lost.empty() ? ", kept" : ", LOST");
            table << std::setw(17) << cell;
        }
        table << "\n";
    }
    std::cout << table.str();
}

} // namespace
