// Laying out and scrolling a 6000-row table (the company directory's size) one screen height per
// frame: the cost of a frame, and how many cells the whole run creates.
#include "Kit/TableView.h"
#include "Kit/Window.h"
#include "Platform/RunLoop.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace veltrane;
using namespace veltrane::kit;

namespace {

// Feeds a table view 6000 generated rows and times two things: moving the content offset by one
// table height per frame, and reloading the data. DirectorySource is both data source and
// delegate, and counts the cells it has to make because the table had none to reuse. Both
// benchmarks publish that count beside their timings, and the scrolling one reports an error once
// it reaches 20.
class DirectorySource : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfSectionsInTableView(TableView&) override { return 26; }
    // 20 sections of 231 rows and 6 of 230 give 4620 + 1380 = 6000, which the scroll benchmark
    // reports as a constant, so change them together.
    int numberOfRowsInSection(TableView&, int section) override { return section < 20 ? 231 : 230; }
    std::optional<std::string> titleForHeaderInSection(TableView&, int section) override
    {
        return std::string(1, static_cast<char>('A' + section));
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) override
    {
        // A reused cell may still carry another row's text, so the text is set below for new and
        // reused cells alike.
        auto cell = table.dequeueReusableCellWithIdentifier("TableSampleIdentifier");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "TableSampleIdentifier");
            ++created;
        }
        cell->textLabel()->setText("联系人 " + std::to_string(path.section) + "-" + std::to_string(path.row));
        return cell;
    }
    int created = 0;
};

void BM_TableScrollOneScreenPerFrame(benchmark::State& state)
{
    RunLoop::main().bindToCurrentThread();
    auto window = std::make_shared<Window>(Rect { 0, 0, 320, 480 });
    window->makeKeyAndVisible();
    auto source = std::make_shared<DirectorySource>();
    auto table = std::make_shared<TableView>(Rect { 0, 0, 320, 368 });
    table->setRowHeight(50);
    table->setDataSource(source);
    table->setDelegate(source);
    window->addSubview(table);
    table->reloadData();
    double end = table->verticalRange().max;
    double y = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        // A step is 368 points over rows of 50, about seven rows, so nearly all visible rows
        // change each frame.
        y += table->frame().height();
        if (y > end)
            y = 0;
        table->setContentOffset({ 0, y });
        ++frames;
    }
    state.counters["cells_created"] = source->created;
    state.counters["rows"] = 6000;
    state.counters["frames"] = static_cast<double>(frames);
    if (source->created >= 20)
        state.SkipWithError("more than 20 cells were created");
}
BENCHMARK(BM_TableScrollOneScreenPerFrame);

void BM_TableReloadData(benchmark::State& state)
{
    RunLoop::main().bindToCurrentThread();
    auto window = std::make_shared<Window>(Rect { 0, 0, 320, 480 });
    auto source = std::make_shared<DirectorySource>();
    auto table = std::make_shared<TableView>(Rect { 0, 0, 320, 368 });
    table->setRowHeight(50);
    table->setDataSource(source);
    table->setDelegate(source);
    window->addSubview(table);
    for (auto _ : state)
        table->reloadData();
    state.counters["cells_created"] = source->created;
}
BENCHMARK(BM_TableReloadData);

} // namespace
