// The dev server under many handsets at once for a minute (VELTRANE_SOAK_HANDSETS, default 200;
// VELTRANE_SOAK_SECONDS, default 60). Each simulated handset joins, then loops over what the app
// does: news pages, the catalogue, the notice list, a directory search, a backup of 2,000 persons
// every 20 seconds, and a push long-poll held open beside it all. Reports requests, errors, p50/p99
// latency, backups whose version did not come back as the latest, and the server's memory in the
// middle and at the end of the run.
#include "Platform/PlistValue.h"
#include "Support/DevServerProcess.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using veltrane::PlistArray;
using veltrane::PlistDictionary;
using veltrane::PlistValue;

int environmentNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

double residentMegabytes(pid_t pid)
{
    // The kernel writes VmRSS in kB, so a line of 204800 kB comes back as 200 MB. If the process
    // has gone, the file does not open, the loop reads nothing and the result is 0.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

std::string backupBody(int generation)
{
    // The ids are the same 1 to 2000 in each generation while field "3" goes from g0 to g1 and on,
    // so successive backups differ. Generation 0 marks its records NEW, later ones UPDATE.
    PlistArray records;
    records.reserve(2000);
    for (int id = 1; id <= 2000; ++id)
        records.emplace_back(PlistDictionary { { "200", id }, { "100", generation == 0 ? "NEW" : "UPDATE" },
            { "1", "Person" + std::to_string(id) }, { "3", "g" + std::to_string(generation) } });
    return PlistValue(PlistDictionary { { "version", 1.0 }, { "content", PlistValue(std::move(records)) } }).toXml();
}

// One Tally is shared by all client threads of a run. The mutex guards latencies alone; the counts
// are atomics and are raised without it.
struct Tally {
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<long> errors { 0 };
    std::atomic<long> backups { 0 };
    std::atomic<long> lostVersions { 0 };
    std::atomic<long> pushPolls { 0 };
};

class Handset {
public:
    Handset(int index, int port, Tally& tally)
        : _udid("soak-" + std::to_string(index))
        , _connection("127.0.0.1", port)
        , _tally(tally)
    {
        _connection.set_read_timeout(60);
        _connection.set_keep_alive(true);
    }

    void run(Clock::time_point end)
    {
        exchange("GET", "/zefa/resource/sif?code=DEMO0000000000000001&os=ios", "");
        exchange("GET", "/zefa/resource/dmc?code=DEMO0000000000000001&os=ios", "");
        // Due at once, so the first cycle includes a backup. The next falls due 20 seconds after
        // the previous one ended, whether it succeeded or not.
        auto nextBackup = Clock::now();
        // The deadline is looked at between cycles, so a cycle already begun runs to its end, with
        // its backup if one is due.
        for (int cycle = 0; Clock::now() < end; ++cycle) {
            for (int start : { 0, 20, 40 })
                exchange("GET",
                    "/zefa/resource/informationList?udid=" + _udid + "&start=" + std::to_string(start) + "&size=20",
                    "");
            exchange("GET", "/zefa/resource/softwarelist?os=ios&udid=" + _udid, "");
            exchange("GET", "/zefa/resource/notificationSurvey?udid=" + _udid, "");
            if (cycle % 4 == 0)
                exchange("GET", "/zefa/resource/addressBookList?udid=" + _udid + "&name=%E7%8E%8B", "");
            if (Clock::now() >= nextBackup) {
                backUp();
                nextBackup = Clock::now() + std::chrono::seconds(20);
            }
        }
    }

private:
    // Returns the parsed answer. A failed connection, a status other than 200 and a body that does
    // not parse each count as one error and give nullopt.
    std::optional<PlistValue> exchange(const std::string& method, const std::string& path, const std::string& body)
    {
        auto sent = Clock::now();
        auto answer
            = method == "GET" ? _connection.Get(path.c_str()) : _connection.Post(path.c_str(), body, "application/xml");
        // Taken before the body is parsed, so the client's own parsing stays out of the latency.
        // Failed requests are timed too.
        double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        {
            std::lock_guard lock(_tally.mutex);
            _tally.latencies.push_back(milliseconds);
        }
        std::optional<PlistValue> parsed;
        if (answer && answer->status == 200)
            parsed = PlistValue::parse(answer->body);
        if (!parsed)
            ++_tally.errors;
        return parsed;
    }

    void backUp()
    {
        auto stored = exchange("POST", "/zefa/resource/addressbook?os=ios&udid=" + _udid, backupBody(_generation));
        // Without a version there is nothing to look up. The generation then stays as it is, so
        // the next try sends the same body.
        const PlistValue* version = stored ? stored->get("version") : nullptr;
        if (!version)
            return;
        ++_tally.backups;
        // What was just stored must be the latest version, with every person in it.
        auto status = exchange("GET", "/zefa/resource/addressbook?os=ios&udid=" + _udid + "&status", "");
        // The status answer is read as a map from version to person count: for version 7 it must
        // hold key "7" with the text 2000. A failed status request counts here as well as in
        // errors.
        const PlistValue* count = status ? status->get(version->text()) : nullptr;
        if (!count || count->text() != "2000")
            ++_tally.lostVersions;
        ++_generation;
    }

    std::string _udid;
    httplib::Client _connection;
    Tally& _tally;
    int _generation = 0;
};

// Runs beside the Handset of the same index, under a udid of its own. Polls go to pushPolls and
// not to latencies, where requests held open on purpose would swamp p99.
void pushLongPolls(int index, int port, Clock::time_point end, Tally& tally)
{
    httplib::Client connection("127.0.0.1", port);
    connection.set_read_timeout(60);
    // 64 hex digits and the closing null. Counting from index + 1 keeps the first token from being
    // all zeros: index 0 ends in 1, index 15 in 10.
    char token[65];
    std::snprintf(token, sizeof token, "%064x", index + 1);
    // A push is handed only to the device that registered the token, as a handset does at start.
    std::string udid = "soak-push-" + std::to_string(index);
    if (auto registered = connection.Post("/zefa/resource/notificationSurvey?udid=" + udid, token, "text/plain");
        !registered || registered->status != 200)
        ++tally.errors;
    std::string wait = std::string("/push/wait?token=") + token + "&udid=" + udid;
    while (Clock::now() < end) {
        auto answer = connection.Get(wait.c_str());
        ++tally.pushPolls;
        if (!answer || answer->status != 200) {
            ++tally.errors;
            std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a handset backs off too
        }
    }
}

void DevServerSoak(benchmark::State& state)
{
    int handsets = environmentNumber("VELTRANE_SOAK_HANDSETS", 200);
    int seconds = environmentNumber("VELTRANE_SOAK_SECONDS", 60);
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-soak-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    veltrane::testsupport::DevServerProcess server;
    auto ports = server.start(std::filesystem::path(pattern) / "server", { "--push-wait", "5" });
    for (auto _ : state) {
        Tally tally;
        auto started = Clock::now();
        auto end = started + std::chrono::seconds(seconds);
        std::vector<std::thread> threads;
        for (int index = 0; index < handsets; ++index) {
            // index is copied because the loop goes on changing it. The rest is captured by
            // reference, which holds because every thread is joined before tally leaves scope. Two
            // threads per handset make 400 by default.
            threads.emplace_back([&, index] { Handset(index, ports.http, tally).run(end); });
            threads.emplace_back([&, index] { pushLongPolls(index, ports.http, end, tally); });
        }
        // Half of 60 seconds is 30, with the clients still busy. The end figure is read once they
        // have all joined.
        std::this_thread::sleep_until(started + std::chrono::seconds(seconds) / 2);
        double middle = residentMegabytes(server.pid());
        for (auto& thread : threads)
            thread.join();
        double last = residentMegabytes(server.pid());
        std::sort(tally.latencies.begin(), tally.latencies.end());
        // Needs the sorted list. With 1000 latencies, at(0.99) is 0.99 * 999 = 989.01, cut to
        // index 989. The empty case is caught first, since size() - 1 would wrap round.
        auto at = [&](double share) {
            return tally.latencies.empty()
                ? 0.0
                : tally.latencies[static_cast<std::size_t>(share * (tally.latencies.size() - 1))];
        };
        state.counters["handsets"] = handsets;
        state.counters["requests"] = static_cast<double>(tally.latencies.size());
        state.counters["errors"] = static_cast<double>(tally.errors.load());
        state.counters["backups"] = static_cast<double>(tally.backups.load());
        state.counters["lost_versions"] = static_cast<double>(tally.lostVersions.load());
        state.counters["push_polls"] = static_cast<double>(tally.pushPolls.load());
        state.counters["p50_ms"] = at(0.50);
        state.counters["p99_ms"] = at(0.99);
        state.counters["rss_middle_mb"] = middle;
        state.counters["rss_end_mb"] = last;
    }
    server.stop();
    std::filesystem::remove_all(pattern);
}

} // namespace

// One iteration is already a whole timed run. Real time is used because the work happens in other
// threads and in the server process, which the main thread's CPU time leaves out.
BENCHMARK(DevServerSoak)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
