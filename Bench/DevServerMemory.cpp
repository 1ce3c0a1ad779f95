// The development server's memory across many address-book backups: 40 uploads of 10,000 persons
// (each stored as a new version), the server's resident set read from /proc after 5 and after 40.
// Flat means the figure after 40 within 20 % of the one after 5. Both are read once the server
// has settled after the answer.
#include "Contacts/ContactRecord.h"
#include "Platform/AddressBookPerson.h"
#include "Platform/HttpClient.h"

#include "Support/DevServerProcess.h"
#include "Support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using namespace veltrane;

namespace {

constexpr int kPersons = 10000;
constexpr int kBackups = 40;

std::string backupBody(int round)
{
    PlistArray content;
    content.reserve(kPersons);
    for (int index = 0; index < kPersons; ++index) {
        AddressBookPerson person;
        person.setRecordId(index + 1);
        person.setValue(kABPersonFirstNameProperty, PlistValue("名" + std::to_string(index)));
        person.setValue(kABPersonLastNameProperty, PlistValue("姓"));
        person.setValue(kABPersonModificationDateProperty, PlistValue(PlistDate { 1700000000.0 + round }));
        person.setEntries(kABPersonPhoneProperty,
            { { kABPersonPhoneMobileLabel, PlistValue("138" + std::to_string(10000000 + index)) } });
        person.setEntries(
            kABPersonEmailProperty, { { kABWorkLabel, PlistValue("p" + std::to_string(index) + "@example.org") } });
        content.emplace_back(ContactRecord::fromPerson(person));
    }
    return PlistValue(PlistDictionary { { "name", "" }, { "description", "" }, { "version", 1700000000.0 + round },
                          { "content", PlistValue(std::move(content)) } })
        .toXml();
}

// The resident set of the process whose command line names `marker`, in megabytes.
double residentMegabytesOf(const std::string& marker)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream commandLine(entry.path() / "cmdline", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(commandLine)), std::istreambuf_iterator<char>());
        if (text.find(marker) == std::string::npos || text.find("veltrane-devserver") == std::string::npos)
            continue;
        std::ifstream status(entry.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

// The resident set once the server has settled: a stored backup's trees are freed and trimmed on
// a thread of its own after the answer, so a reading taken at the answer may catch them still
// held. Read every 100 ms until two readings agree within 1 MB (at most 5 s).
double settledMegabytesOf(const std::string& marker)
{
    double previous = residentMegabytesOf(marker);
    for (int reading = 0; reading < 50; ++reading) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        double now = residentMegabytesOf(marker);
        if (std::abs(now - previous) < 1.0)
            return now;
        previous = now;
    }
    return previous;
}

void BM_DevServerMemoryOverBackups(benchmark::State& state)
{
    testsupport::TemporaryHome home;
    auto dataDirectory = home.path() / "server";
    testsupport::DevServerProcess server;
    server.start(dataDirectory);
    const std::string url = server.baseUrl() + "/zefa/resource/addressbook?os=ios&udid=memory-bench";
    for (auto _ : state) {
        double afterFive = 0;
        for (int round = 1; round <= kBackups; ++round) {
            auto answer = HttpClient::post(url, backupBody(round), 120);
            if (!answer.succeeded() || answer.response->status != 200) {
                state.SkipWithError("a backup was refused");
                return;
            }
            if (round == 5)
                afterFive = settledMegabytesOf(dataDirectory.string());
        }
        double afterForty = settledMegabytesOf(dataDirectory.string());
        state.counters["rss_after_5_MB"] = afterFive;
        state.counters["rss_after_40_MB"] = afterForty;
        state.counters["rss_40_over_5"] = afterForty / afterFive;
    }
}
BENCHMARK(BM_DevServerMemoryOverBackups)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
