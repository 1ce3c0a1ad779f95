// Frame time of the renderer at scale 2: a busy screen drawn in full (navigation bar, a 20-row
// table with pictures, a tab bar and a progress overlay), and an idle frame (nothing changed).
#include "BusyScreen.h"
#include "Kit/Animation.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/NavigationController.h"
#include "Kit/ProgressHUD.h"
#include "Kit/Screen.h"
#include "Kit/TableView.h"
#include "Kit/TableViewCell.h"
#include "Kit/ViewController.h"
#include "Kit/Window.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Render/FrameRenderer.h"
#include "Render/RenderSetup.h"
#include "SideBySide.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace veltrane;
using bench::BusyScreen;
using namespace veltrane::kit;

BusyScreen& screen()
{
    static BusyScreen* shared = [] {
        render::RenderSetup::install();
        RunLoop::main().bindToCurrentThread();
        static auto clock = std::make_shared<VirtualClock>();
        RunLoop::main().setClock(clock);
        Animation::setAnimationsEnabled(false);
        return new BusyScreen(BusyScreen::Pictures::Shown, BusyScreen::Window::Key);
    }();
    return *shared;
}

void BM_BusyScreenFullRedraw(benchmark::State& state)
{
    BusyScreen& busy = screen();
    for (auto _ : state)
        busy.frames.render(*busy.window, 0);
    state.counters["views"] = busy.frames.viewsDrawnLastFrame();
}
BENCHMARK(BM_BusyScreenFullRedraw)->Unit(benchmark::kMillisecond);

void BM_BusyScreenOneLabelChanged(benchmark::State& state)
{
    BusyScreen& busy = screen();
    int counter = 0;
    for (auto _ : state) {
        busy.hud->setLabelText("加载中 " + std::to_string(++counter));
        benchmark::DoNotOptimize(busy.frames.renderIfNeeded(*busy.window, 0));
    }
}
BENCHMARK(BM_BusyScreenOneLabelChanged)->Unit(benchmark::kMillisecond);

// The overlay's label changed and the frame drawn, beside a full redraw of the same screen, in turns.
void BM_OneLabelOverFull(benchmark::State& state)
{
    BusyScreen& busy = screen();
    int counter = 0;
    for (auto _ : state) {
        auto figures = bench::timeSideBySide(
            60,
            [&] {
                busy.hud->setLabelText("加载中 " + std::to_string(++counter));
                busy.frames.renderIfNeeded(*busy.window, 0);
            },
            [&] { busy.frames.render(*busy.window, 0); });
        state.counters["one_label_ms"] = figures.subjectMs;
        state.counters["full_ms"] = figures.anchorMs;
        state.counters["one_label_over_full"] = figures.ratio();
        busy.hud->setLabelText("加载中 " + std::to_string(++counter));
        busy.frames.renderIfNeeded(*busy.window, 0);
        state.counters["views_one_label"] = busy.frames.viewsDrawnLastFrame();
        int pixels = 0;
        for (const auto& drawn : busy.frames.pixelsDrawnLastFrame())
            pixels += drawn.width * drawn.height;
        state.counters["pixels_one_label"] = pixels;
    }
}
BENCHMARK(BM_OneLabelOverFull)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_IdleFrame(benchmark::State& state)
{
    BusyScreen& busy = screen();
    // A spinner keeps frames coming; the idle case is the screen at rest.
    busy.hud->hide(false);
    RunLoop::main().advance(1);
    busy.frames.renderIfNeeded(*busy.window, 0);
    busy.frames.renderIfNeeded(*busy.window, 0);
    int drawn = 0;
    for (auto _ : state)
        drawn += busy.frames.renderIfNeeded(*busy.window, 0);
    state.counters["frames_drawn"] = drawn;
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

} // namespace
