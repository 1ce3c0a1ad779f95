// The news tab at scale 2: a frame while a 200-entry list (every entry with a picture, all of them in
// the picture cache) is flung through, and laying out a long article in the reader.
#include "Core/DataLoader.h"
#include "Core/FeedCache.h"
#include "Kit/Animation.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Kit/Window.h"
#include "News/Screens/NewsItemWebView.h"
#include "News/Screens/NewsViewController.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Render/FrameRenderer.h"
#include "Render/RenderSetup.h"
#include "Support/TemporaryHome.h"
#include "Widgets/ImageCache.h"

#include "BuildPaths.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace veltrane;

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A handset whose last run kept a 200-entry first page and all its pictures; the server is gone, so
// the refresh fails and the cached list stays.
struct FlungNewsTab {
    FlungNewsTab()
    {
        render::RenderSetup::install();
        RunLoop::main().bindToCurrentThread();
        RunLoop::main().setClock(clock);
        std::string pictures[] = { fileBytes(std::string(VELTRANE_RESOURCES_DIR) + "/NewsHeader@2x.png"),
            fileBytes(std::string(VELTRANE_RESOURCES_DIR) + "/Icon@2x.png") };
        PlistArray page;
        for (int index = 0; index < 200; ++index) {
            std::string url = "http://127.0.0.1:1/pictures/news-" + std::to_string(index) + ".png";
            ImageCache::write(ImageCache::pathForUrl(url), pictures[index % 2]);
            PlistDictionary entry;
            entry.set("id", PlistValue(std::to_string(index)));
            entry.set("title", PlistValue("企业新闻第 " + std::to_string(index + 1) + " 期：季度工作会议召开"));
            entry.set("summary", PlistValue(std::string("总结全年成绩，部署新一年重点工作，两行以内的摘要")));
            entry.set("photosPath", PlistValue(url));
            entry.set("recommend", PlistValue(std::string(index % 40 == 0 ? "Yes" : "No")));
            page.push_back(PlistValue(std::move(entry)));
        }
        FeedCache::news().write(PlistValue(page));
        news = std::make_shared<NewsViewController>(loader);
        navigation = std::make_shared<kit::NavigationController>(news);
        window = std::make_shared<kit::Window>(kit::Screen::main().bounds());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        loader.waitUntilIdle();
        RunLoop::main().advance(3); // the failed refresh's overlay has gone
        window->layoutIfNeeded();
        frames.setTimeText([] { return std::string("09:41"); });
        frames.render(*window, RunLoop::main().now());
    }
    testsupport::TemporaryHome home;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    DataLoader loader { DataLoader::Startup::Quiet };
    std::shared_ptr<NewsViewController> news;
    std::shared_ptr<kit::NavigationController> navigation;
    std::shared_ptr<kit::Window> window;
    render::FrameRenderer frames { { 320, 480 }, 2 };
};

// One frame of a fast fling: the list moves 40 points (2,400 points a second at 60 frames), rows
// scroll in with their cached pictures, and the screen is drawn.
void BM_NewsTabFlingFrame(benchmark::State& state)
{
    static FlungNewsTab* tab = new FlungNewsTab();
    auto& table = *tab->news->tableView();
    double end = table.verticalRange().max;
    double y = 0;
    for (auto _ : state) {
        y = y + 40 > end ? 0 : y + 40;
        table.setContentOffset({ 0, y });
        RunLoop::main().advance(1.0 / 60);
        tab->frames.render(*tab->window, RunLoop::main().now());
    }
    state.counters["rows"] = static_cast<double>(tab->news->feed().items().size());
}
BENCHMARK(BM_NewsTabFlingFrame)->Unit(benchmark::kMillisecond);

// The reader's article view for a long article (a three-line headline, a lead picture, 120
// paragraphs with lists and bold runs): the native header, then the HTML body laid out to width.
void BM_ReaderLayoutLongArticle(benchmark::State& state)
{
    render::RenderSetup::install();
    RunLoop::main().bindToCurrentThread();
    auto clock = std::make_shared<VirtualClock>();
    RunLoop::main().setClock(clock);
    std::string body;
    for (int paragraph = 0; paragraph < 120; ++paragraph)
        body += "<p>第 " + std::to_string(paragraph + 1)
            + " 段：本次活动由<b>总经理办公室</b>组织，全体员工积极参与。相关负责人表示，公司将继续推进信息化建设，"
              "为员工提供更便捷的工作方式。</p><ul><li>时间：2013年1月</li><li>地点：总部大楼</li></ul>";
    PlistDictionary item;
    item.set("title",
        PlistValue(std::string("一个很长的标题要折成三行才能放得下第一行到此为止第二行还没有完这里才是第三行")));
    item.set("publisher", PlistValue(std::string("总经理办公室")));
    item.set("date", PlistValue(std::string("2013-10-21 09:30")));
    item.set("photosPath", PlistValue(std::string()));
    item.set("bodys", PlistValue(body));
    double height = 0;
    for (auto _ : state) {
        auto article = NewsItemWebView::create({ 0, 0, 320, 416 }, item);
        while (article->isLoading())
            RunLoop::main().advance(0);
        height = article->documentSize().height;
    }
    state.counters["article_height"] = height;
}
BENCHMARK(BM_ReaderLayoutLongArticle)->Unit(benchmark::kMillisecond);

} // namespace
