// The real app's cold start to its first frame written out (headless, scale 2) beside a minimal
// program of our own that loads the same libraries and writes one line into a PNG of the same size,
// the two started in turns, for a fresh home and for a joined one.
#include "BuildPaths.h"
#include "Core/SettingsStore.h"

#include "Support/TemporaryHome.h"

#include "JoinedHandset.h"

#include "SideBySide.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace veltrane;

// The first frame: 320 × 480 points at scale 2.
constexpr const char* frameWidth = "640";
constexpr const char* frameHeight = "960";
constexpr int rounds = 15;

bool runToEnd(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The app from exec to its first frame written into the shots folder beside the script.
std::vector<std::string> appToFirstFrame(const std::filesystem::path& home, const std::filesystem::path& folder)
{
    auto script = folder / "first-frame.txt";
    std::ofstream(script) << "shot first\n";
    std::filesystem::create_directories(folder / "shots");
    return { std::string(VELTRANE_BINARY_DIR) + "/Sources/App/veltrane", "--home", home.string(), "--headless",
        "--virtual-clock", "--script", script.string(), "--shots", (folder / "shots").string() };
}

std::vector<std::string> minimalFirstFrame(const std::filesystem::path& folder)
{
    return { std::string(VELTRANE_BINARY_DIR) + "/Bench/bench_minimal_first_frame", (folder / "line.png").string(),
        frameWidth, frameHeight };
}

// A joined handset past the introduction, with no server to answer: its first requests fail at once.
void BM_ColdStartOverMinimal(benchmark::State& state)
{
    testsupport::TemporaryHome joined;
    bench::storeJoinedHandset();
    auto folder = joined.path() / "bench";
    auto joinedApp = appToFirstFrame(joined.path(), folder);
    auto minimal = minimalFirstFrame(folder);
    bool failed = false;
    auto start = [&failed](const std::vector<std::string>& arguments) {
        return [&failed, arguments] { failed = !runToEnd(arguments) || failed; };
    };
    // Each fresh start in a home of its own that no run has touched.
    int freshHomes = 0;
    auto freshStart = [&] {
        auto home = folder / ("fresh-" + std::to_string(++freshHomes));
        failed = !runToEnd(appToFirstFrame(home, folder)) || failed;
    };
    for (auto _ : state) {
        bench::SideBySide freshFigures = bench::timeSideBySide(rounds, freshStart, start(minimal));
        bench::SideBySide joinedFigures = bench::timeSideBySide(rounds, start(joinedApp), start(minimal));
        if (failed) {
            state.SkipWithError("veltrane or the minimal program failed");
            break;
        }
        state.counters["fresh_ms"] = freshFigures.subjectMs;
        state.counters["joined_ms"] = joinedFigures.subjectMs;
        state.counters["minimal_ms"] = (freshFigures.anchorMs + joinedFigures.anchorMs) / 2;
        state.counters["fresh_over_minimal"] = freshFigures.ratio();
        state.counters["joined_over_minimal"] = joinedFigures.ratio();
    }
}
BENCHMARK(BM_ColdStartOverMinimal)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
