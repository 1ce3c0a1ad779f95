// Frame time of the renderer at scale 2: a busy screen drawn in full (navigation bar, a 20-row
// table with pictures, a tab bar and a progress overlay), and an idle frame (nothing changed).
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
using namespace veltrane::kit;

Image picture(int seed)
{
    Bitmap bitmap;
    bitmap.width = 88;
    bitmap.height = 88;
    for (int y = 0; y < 88; ++y)
        for (int x = 0; x < 88; ++x)
            bitmap.rgba.insert(
                bitmap.rgba.end(), { std::uint8_t(x * 2 + seed * 9), std::uint8_t(y * 2), std::uint8_t(150), 255 });
    return Image::fromBitmap(std::move(bitmap), 2);
}

class NewsRows final : public TableViewDataSource {
public:
    int numberOfRowsInSection(TableView&, int) override { return 20; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("news");
        if (!cell)
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "news");
        cell->textLabel()->setText("企业新闻第 " + std::to_string(path.row + 1) + " 条：季度工作会议召开");
        cell->detailTextLabel()->setText("2013-05-" + std::to_string(path.row % 28 + 1) + " 公司办公室");
        cell->imageView()->setImage(picture(path.row));
        cell->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
        return cell;
    }
};

class ListController final : public ViewController {
public:
    void viewDidLoad() override
    {
        setTitle("新闻");
        auto root = view();
        _table = std::make_shared<TableView>(Rect { 0, 0, root->bounds().width(), root->bounds().height() - 49 });
        _table->setRowHeight(60);
        _table->setDataSource(_rows);
        root->addSubview(_table);
        // The shell's tab bar: five items with an icon and a title.
        auto bar = std::make_shared<View>(Rect { 0, root->bounds().height() - 49, root->bounds().width(), 49 });
        bar->setBackgroundColor(Color::white(0.1, 1));
        const char* titles[] = { "新闻", "应用", "通知", "通讯录", "更多" };
        for (int i = 0; i < 5; ++i) {
            auto icon = std::make_shared<ImageView>(Rect { i * 64.0 + 20, 4, 24, 24 });
            icon->setImage(picture(i));
            bar->addSubview(icon);
            auto label = std::make_shared<Label>(Rect { i * 64.0, 31, 64, 14 });
            label->setText(titles[i]);
            label->setFont(Font::boldSystemFont(10));
            label->setTextColor(Color::white(0.7, 1));
            label->setTextAlignment(TextAlignment::Center);
            bar->addSubview(label);
        }
        root->addSubview(bar);
    }
    std::shared_ptr<NewsRows> _rows = std::make_shared<NewsRows>();
    std::shared_ptr<TableView> _table;
};

struct BusyScreen {
    BusyScreen()
    {
        render::RenderSetup::install();
        RunLoop::main().bindToCurrentThread();
        RunLoop::main().setClock(clock);
        Animation::setAnimationsEnabled(false);
        list = std::make_shared<ListController>();
        navigation = std::make_shared<NavigationController>(list);
        window = std::make_shared<Window>(Screen::main().bounds());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        RunLoop::main().advance(1);
        window->layoutIfNeeded();
        hud = ProgressHUD::showHUDAddedTo(*navigation->view(), false);
        RunLoop::main().advance(1);
        frames.setTimeText([] { return std::string("09:41"); });
        frames.render(*window, 0);
    }
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<ListController> list;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<Window> window;
    std::shared_ptr<ProgressHUD> hud;
    render::FrameRenderer frames { { 320, 480 }, 2 };
};

BusyScreen& screen()
{
    static BusyScreen* shared = new BusyScreen();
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
