// The traffic tab's chart of twelve months: building its views from the ledger and drawing it at
// scale 2, and drawing it alone as a redraw does.
#include "Kit/Animation.h"
#include "Platform/RunLoop.h"
#include "Render/RenderSetup.h"
#include "Render/Snapshot.h"
#include "Traffic/Screens/TrafficChartView.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace veltrane;

// Twelve records, newest first, from "2025-12" down to "2025-01". The first three amounts grow
// with the month and the last one shrinks: December gets 240, 1080, 96 and 40 MB, January 20, 90,
// 8 and 480 MB. The largest, 1080 MB, still fits 32 bits.
std::vector<MonthFlowData> yearOfRecords()
{
    std::vector<MonthFlowData> records;
    constexpr std::uint32_t MB = 1024 * 1024;
    for (int month = 12; month >= 1; --month) {
        char key[8];
        std::snprintf(key, sizeof key, "2025-%02d", month);
        auto m = static_cast<std::uint32_t>(month);
        records.emplace_back(key, 20 * MB * m, 90 * MB * m, 8 * MB * m, 40 * MB * (13 - m));
    }
    return records;
}

struct Chart {
    Chart()
    {
        render::RenderSetup::install();
        RunLoop::main().bindToCurrentThread();
        kit::Animation::setAnimationsEnabled(false);
        view->setRecords(records);
        view->layoutIfNeeded();
    }
    // Both members are initialised before the constructor's body runs, records first, so the body
    // can hand a filled list to an existing view.
    std::vector<MonthFlowData> records = yearOfRecords();
    std::shared_ptr<TrafficChartView> view
        = kit::make<TrafficChartView>(kit::Rect(0, 0, 302, TrafficChartView::preferredHeight));
};

Chart& chart()
{
    // Built on the first call and never deleted, so the benches share one laid-out chart and no
    // teardown of it runs at exit.
    static Chart* shared = new Chart();
    return *shared;
}

void BM_ChartBuildAndDraw(benchmark::State& state)
{
    Chart& c = chart();
    for (auto _ : state) {
        c.view->setRecords(c.records);
        c.view->layoutIfNeeded();
        benchmark::DoNotOptimize(render::Snapshot::render(*c.view));
    }
    state.counters["views"] = static_cast<double>(c.view->subviews().size());
}
BENCHMARK(BM_ChartBuildAndDraw)->Unit(benchmark::kMillisecond);

// The view has been laid out by the time chart() returns, so the loop holds the snapshot alone.
void BM_ChartDraw(benchmark::State& state)
{
    Chart& c = chart();
    for (auto _ : state)
        benchmark::DoNotOptimize(render::Snapshot::render(*c.view));
}
BENCHMARK(BM_ChartDraw)->Unit(benchmark::kMillisecond);

} // namespace
