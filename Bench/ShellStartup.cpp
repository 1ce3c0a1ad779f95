// Start-up and tab switches of the real app, headless at scale 2: the veltrane program from exec
// to its first drawn frame written out, the launch inside a running process up to the first frame,
// and one tab switch with the frame that shows it.
#include "BuildPaths.h"
#include "Core/AppDelegate.h"
#include "Core/DataLoader.h"
#include "Core/SettingsStore.h"
#include "Kit/Animation.h"
#include "Kit/Application.h"
#include "Kit/Simulator.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Render/FrameRenderer.h"
#include "Render/RenderSetup.h"
#include "Shell/ApplicationShell.h"

#include "Support/TemporaryHome.h"

#include "JoinedHandset.h"

#include "LaunchedApp.h"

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

// Each iteration spawns the program, waits for it to exit and checks its status, so shutdown is
// part of the figure. One home serves every iteration: whatever a run leaves there is present for
// the next.
void BM_ProgramStartToFirstFrame(benchmark::State& state)
{
    testsupport::TemporaryHome home;
    bench::storeJoinedHandset();
    auto script = home.path() / "first-frame.txt";
    std::ofstream(script) << "shot first\n";
    std::string program = std::string(VELTRANE_BINARY_DIR) + "/Sources/App/veltrane";
    std::vector<std::string> arguments { program, "--home", home.path().string(), "--headless", "--virtual-clock",
        "--script", script.string(), "--shots", (home.path() / "shots").string() };
    // The pointers lead into the strings of `arguments`, so that vector must stay unchanged for as
    // long as argv is in use. posix_spawn finds the end of the array by the closing null pointer.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start veltrane");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // The exit code means something only after a normal exit, so WIFEXITED is asked first; a
        // child ended by a signal counts as a failure too.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("veltrane failed");
            break;
        }
    }
}
// The work happens in a child while this process sleeps in waitpid, so its own CPU time would show
// almost none of it; wall time is measured instead.
BENCHMARK(BM_ProgramStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LaunchToFirstFrameInProcess(benchmark::State& state)
{
    render::RenderSetup::install();
    testsupport::TemporaryHome home;
    bench::storeJoinedHandset();
    render::FrameRenderer frames { { 320, 480 }, 2 };
    frames.setTimeText([] { return std::string("09:41"); });
    for (auto _ : state) {
        auto app = std::make_unique<LaunchedApp>();
        app->shell->window()->layoutIfNeeded();
        frames.render(*app->shell->window(), 0);
        // The app is destroyed while the timer stands still, so teardown stays out of the figure
        // and the next launch starts with the former app gone.
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToFirstFrameInProcess)->Unit(benchmark::kMillisecond);

void BM_TabSwitchWithItsFrame(benchmark::State& state)
{
    render::RenderSetup::install();
    testsupport::TemporaryHome home;
    bench::storeJoinedHandset();
    LaunchedApp app;
    kit::Simulator finger(app.shell->window());
    render::FrameRenderer frames { { 320, 480 }, 2 };
    frames.setTimeText([] { return std::string("09:41"); });
    // The order ends at 0, which leaves the warm-up on tab 0; the first timed tap then goes to tab
    // 1, and every later step changes the tab as well.
    const int order[] = { 1, 2, 3, 0 };
    // Every tab once first, so each area screen has built its view.
    for (int tab : order) {
        // Tab 0 is tapped at x = 32 and tab 3 at x = 224, both 25 points above the bottom of the
        // 480-point screen.
        finger.tap({ 32.0 + 64 * tab, 455 });
        finger.settle();
    }
    // Loads begun by the warm-up finish first, then the main loop runs what is queued, then a full
    // frame is drawn, so that this work does not fall into the first timed switch.
    DataLoader::loader().waitUntilIdle();
    RunLoop::main().runPending();
    frames.render(*app.shell->window(), 0);
    std::size_t step = 0;
    for (auto _ : state) {
        int tab = order[step++ % 4];
        finger.tap({ 32.0 + 64 * tab, 455 });
        benchmark::DoNotOptimize(frames.renderIfNeeded(*app.shell->window(), RunLoop::main().now()));
    }
    // Loads started by the timed taps end here, before the app and then the temporary home are
    // destroyed.
    DataLoader::loader().waitUntilIdle();
}
BENCHMARK(BM_TabSwitchWithItsFrame)->Unit(benchmark::kMillisecond);

} // namespace
