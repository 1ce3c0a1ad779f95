// Bounded load on the dev server over loopback: 50 concurrent clients, a fixed number of requests
// each, fetching news pages and the company directory. Reports throughput, p99 latency and errors.
#include "Support/DevServerProcess.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kClients = 50;
constexpr int kRequestsPerClient = 40;

std::string requestFor(int client, int index)
{
    const std::string udid = "load-" + std::to_string(client);
    switch ((client + index) % 8) {
    case 6:
        return "/zefa/resource/addressBookList?udid=" + udid + "&name=%E7%8E%8B";
    case 7:
        return "/zefa/resource/addressBookList?udid=" + udid + "&start=0&size=6000";
    default:
        return "/zefa/resource/informationList?udid=" + udid + "&start=" + std::to_string((index % 3) * 20)
            + "&size=20";
    }
}

void DevServerConcurrentClients(benchmark::State& state)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    veltrane::testsupport::DevServerProcess server;
    auto ports = server.start(std::filesystem::path(pattern) / "server");
    for (auto _ : state) {
        std::vector<double> latencies;
        std::mutex latenciesMutex;
        std::atomic<int> errors { 0 };
        auto started = std::chrono::steady_clock::now();
        std::vector<std::thread> clients;
        for (int client = 0; client < kClients; ++client)
            clients.emplace_back([&, client] {
                httplib::Client connection("127.0.0.1", ports.http);
                connection.set_read_timeout(30);
                std::vector<double> mine;
                for (int index = 0; index < kRequestsPerClient; ++index) {
                    auto sent = std::chrono::steady_clock::now();
                    auto answer = connection.Get(requestFor(client, index).c_str());
                    mine.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
                    if (!answer || answer->status != 200 || answer->body.find("<plist") == std::string::npos)
                        ++errors;
                }
                std::lock_guard lock(latenciesMutex);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        for (auto& client : clients)
            client.join();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::sort(latencies.begin(), latencies.end());
        state.counters["requests"] = static_cast<double>(latencies.size());
        state.counters["errors"] = errors.load();
        state.counters["requests_per_second"] = static_cast<double>(latencies.size()) / seconds;
        state.counters["p50_ms"] = latencies[latencies.size() / 2];
        state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
    }
    server.stop();
    std::filesystem::remove_all(pattern);
}

} // namespace

BENCHMARK(DevServerConcurrentClients)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
