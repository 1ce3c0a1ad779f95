// Bounded load on the dev server over loopback: 50 concurrent clients, a fixed number of requests
// each, fetching news pages and the company directory. Reports throughput, p99 latency and errors, beside
// cpp-httplib alone answering the same bytes under the same load, and the server's threads when idle.
#include "Support/DevServerProcess.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <utility>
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

struct LoadFigures {
    double requestsPerSecond = 0;
    double p50 = 0, p99 = 0;
    int errors = 0;
    std::size_t requests = 0;
};

// 50 clients on kept-alive connections, each sending its requests one after another.
LoadFigures runLoad(int port)
{
    std::vector<double> latencies;
    std::mutex latenciesMutex;
    std::atomic<int> errors { 0 };
    auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client)
        clients.emplace_back([&, client] {
            httplib::Client connection("127.0.0.1", port);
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
    return { static_cast<double>(latencies.size()) / seconds, latencies[latencies.size() / 2],
        latencies[latencies.size() * 99 / 100], errors.load(), latencies.size() };
}

// The anchor: cpp-httplib alone, answering each request with the bytes our server gave for it.
class BareServer {
public:
    explicit BareServer(int ourPort)
    {
        httplib::Client client("127.0.0.1", ourPort);
        for (int who = 0; who < kClients; ++who)
            for (int index = 0; index < kRequestsPerClient; ++index) {
                std::string target = requestFor(who, index);
                if (_answers.count(target))
                    continue;
                auto answer = client.Get(target.c_str());
                // The same type too: httplib compresses some types and not others.
                if (answer)
                    _answers[target] = { answer->body, answer->get_header_value("Content-Type") };
            }
        // A worker per kept-alive client, as ours has, so that no client waits for another's connection.
        _server.new_task_queue = [] { return new httplib::ThreadPool(kClients + 8); };
        _server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            auto found = _answers.find(request.target);
            if (found == _answers.end()) {
                response.status = 404;
                return;
            }
            response.set_content(found->second.first, found->second.second.c_str());
        });
        // The same listen backlog as ours: httplib's own would drop the crowd's connections.
        auto listening = std::make_shared<int>(-1);
        _server.set_socket_options([listening](socket_t socket) {
            int on = 1;
            ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            *listening = socket;
        });
        port = _server.bind_to_any_port("127.0.0.1");
        ::listen(*listening, 256);
        // Bound already: clients that come before the loop runs wait in the backlog.
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    ~BareServer()
    {
        _server.stop();
        _thread.join();
    }
    int port = 0;

private:
    std::map<std::string, std::pair<std::string, std::string>> _answers; // body, type
    httplib::Server _server;
    std::thread _thread;
};

int threadsOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0)
            return std::atoi(line.c_str() + 8);
    return 0;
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
    state.counters["idle_threads"] = threadsOf(server.pid());
    BareServer bare(ports.http);
    for (auto _ : state) {
        // In turns, so that the machine's load weighs on both alike.
        LoadFigures anchor = runLoad(bare.port);
        LoadFigures ours = runLoad(ports.http);
        state.counters["requests"] = static_cast<double>(ours.requests);
        state.counters["errors"] = ours.errors + anchor.errors;
        state.counters["requests_per_second"] = ours.requestsPerSecond;
        state.counters["p50_ms"] = ours.p50;
        state.counters["p99_ms"] = ours.p99;
        state.counters["bare_requests_per_second"] = anchor.requestsPerSecond;
        state.counters["bare_p99_ms"] = anchor.p99;
        state.counters["x_bare_throughput"] = ours.requestsPerSecond / anchor.requestsPerSecond;
        state.counters["p99_over_bare"] = ours.p99 / anchor.p99;
    }
    server.stop();
    std::filesystem::remove_all(pattern);
}

} // namespace

BENCHMARK(DevServerConcurrentClients)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
