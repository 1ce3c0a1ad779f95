// The news tab at scale 2: a frame while a 200-entry list (every entry with a picture, all of them in
// the picture cache) is flung through, and laying out a long article in the reader, also beside litehtml
// alone laying out the same body.
#include "Core/DataLoader.h"
#include "Core/FeedCache.h"
#include "Kit/Animation.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Kit/Window.h"
#include "News/NewsTasks.h"
#include "News/Screens/NewsItemWebView.h"
#include "News/Screens/NewsViewController.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Render/FrameRenderer.h"
#include "Render/HtmlPage.h"
#include "Render/RenderSetup.h"
#include "Support/TemporaryHome.h"
#include "Widgets/ImageCache.h"

#include "BuildPaths.h"
#include "SideBySide.h"

#include <benchmark/benchmark.h>
#include <litehtml/litehtml.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace veltrane;

// Times the news list while it scrolls and the article reader while it lays out. The fling
// benchmark builds a FlungNewsTab from cached pictures and a cached feed page, then moves the
// table and renders it frame by frame. The reader benchmarks share one generated article:
// readerLayout drives the real view until it has loaded, and FixedAdvanceContainer lets litehtml
// lay out the same body with almost no text-measuring cost. Time comes from a virtual clock on the
// main run loop, so the setup functions must run before any view is made.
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
    // The order matters: the clock is in place before anything is scheduled, and the pictures and
    // the feed page are written before the controller that shows them exists. The window is then
    // settled and drawn once, so the benchmark loop starts from a loaded list.
    FlungNewsTab()
    {
        render::RenderSetup::install();
        RunLoop::main().bindToCurrentThread();
        RunLoop::main().setClock(clock);
        NewsTasks::install();
        std::string pictures[] = { fileBytes(std::string(VELTRANE_RESOURCES_DIR) + "/NewsHeader@2x.png"),
            fileBytes(std::string(VELTRANE_RESOURCES_DIR) + "/Icon@2x.png") };
        PlistArray page;
        for (int index = 0; index < 200; ++index) {
            // The same string names the cached picture file and goes into the entry's photosPath,
            // so the two must stay equal for the cache to be hit. Even entries get the first
            // picture and odd ones the second.
            std::string url = "http://127.0.0.1:1/pictures/news-" + std::to_string(index) + ".png";
            ImageCache::write(ImageCache::pathForUrl(url), pictures[index % 2]);
            PlistDictionary entry;
            entry.set("id", PlistValue(std::to_string(index)));
            entry.set("title", PlistValue("企业新闻第 " + std::to_string(index + 1) + " 期：季度工作会议召开"));
            entry.set("summary", PlistValue(std::string("总结全年成绩，部署新一年重点工作，两行以内的摘要")));
            entry.set("photosPath", PlistValue(url));
            // Entries 0, 40, 80, 120 and 160 are the recommended ones, five in all.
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
        // A constant text keeps the drawn time the same in every run.
        frames.setTimeText([] { return std::string("09:41"); });
        // Drawing once here keeps the costs of a first frame out of the timed loop.
        frames.render(*window, RunLoop::main().now());
    }
    // Declared first, so it is constructed before the other members and would be destroyed after
    // them.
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
    // The benchmark library may call this function several times while it settles on an iteration
    // count. The static pointer makes the costly setup happen once, and as it is never deleted, no
    // teardown runs at exit.
    static FlungNewsTab* tab = new FlungNewsTab();
    auto& table = *tab->news->tableView();
    double end = table.verticalRange().max;
    double y = 0;
    for (auto _ : state) {
        // The offset goes back to the top instead of passing the end: with an end of 1000, 960
        // moves on to 1000, and 1000 wraps to 0.
        y = y + 40 > end ? 0 : y + 40;
        table.setContentOffset({ 0, y });
        RunLoop::main().advance(1.0 / 60);
        tab->frames.render(*tab->window, RunLoop::main().now());
    }
    // Read from the live feed, not written as a constant, so it shows whether the cached page was
    // really loaded.
    state.counters["rows"] = static_cast<double>(tab->news->feed().items().size());
}
BENCHMARK(BM_NewsTabFlingFrame)->Unit(benchmark::kMillisecond);

// A long article: a three-line headline, a lead picture, 120 paragraphs with lists and bold runs.
PlistDictionary longArticle()
{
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
    return item;
}

// Makes a new article view on each call, so construction and teardown are timed along with the
// layout. Loading finishes through the run loop: advance(0) turns it without moving the virtual
// clock, and the height is read only once isLoading is false.
double readerLayout(const PlistDictionary& item)
{
    auto article = NewsItemWebView::create({ 0, 0, 320, 416 }, item);
    while (article->isLoading())
        RunLoop::main().advance(0);
    return article->documentSize().height;
}

void installReader()
{
    render::RenderSetup::install();
    RunLoop::main().bindToCurrentThread();
    RunLoop::main().setClock(std::make_shared<VirtualClock>());
}

// The reader's article view for the long article: the native header, then the HTML body laid out to width.
void BM_ReaderLayoutLongArticle(benchmark::State& state)
{
    installReader();
    PlistDictionary item = longArticle();
    double height = 0;
    for (auto _ : state)
        height = readerLayout(item);
    state.counters["article_height"] = height;
}
BENCHMARK(BM_ReaderLayoutLongArticle)->Unit(benchmark::kMillisecond);

// litehtml alone with a container that measures every character at a fixed advance and draws nothing.
class FixedAdvanceContainer final : public litehtml::document_container {
public:
    // Derives the metrics from the size alone in whole numbers: size 16 gives ascent 12, descent
    // 3, height 16 and x-height 8.
    litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int, litehtml::font_style, unsigned int,
        litehtml::font_metrics* metrics) override
    {
        if (metrics) {
            metrics->ascent = size * 4 / 5;
            metrics->descent = size / 5;
            metrics->height = size;
            metrics->x_height = size / 2;
            metrics->draw_spaces = false;
        }
        // The size itself serves as the font handle, so text_width can read the advance from it
        // and delete_font has nothing to free.
        return static_cast<litehtml::uint_ptr>(size);
    }
    void delete_font(litehtml::uint_ptr) override { }
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override
    {
        int characters = 0;
        // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is one per
        // character. Two Chinese characters take six bytes but count as 2, so at size 16 they are
        // 32 wide.
        for (const char* byte = text; *byte; ++byte)
            characters += (static_cast<unsigned char>(*byte) & 0xC0) != 0x80;
        return characters * static_cast<int>(font);
    }
    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr, litehtml::web_color,
        const litehtml::position&) override
    {
    }
    // Whole-number division drops the fraction: 12 points become 16 pixels, 10 become 13.
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override { }
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override { }
    void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& size) override
    {
        size.width = 0;
        size.height = 0;
    }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override { }
    void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&, bool) override { }
    void set_caption(const litehtml::tchar_t*) override { }
    void set_base_url(const litehtml::tchar_t*) override { }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override { }
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override { }
    void set_cursor(const litehtml::tchar_t*) override { }
    void transform_text(litehtml::tstring&, litehtml::text_transform) override { }
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override { }
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override { }
    void del_clip() override { }
    void get_client_rect(litehtml::position& client) const override { client = { 0, 0, 320, 480 }; }
    std::shared_ptr<litehtml::element> create_element(
        const litehtml::tchar_t*, const litehtml::string_map&, const std::shared_ptr<litehtml::document>&) override
    {
        // Null tells litehtml to build its own element for the tag.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = 320;
        media.height = media.device_height = 480;
        media.color = 8;
        media.color_index = 256;
        media.monochrome = 0;
        media.resolution = 163;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "zh";
        culture = "CN";
    }
};

// The reader's layout of the long article beside litehtml alone laying out the same body with the
// same stylesheet, in turns.
void BM_ReaderOverBareLitehtml(benchmark::State& state)
{
    installReader();
    PlistDictionary item = longArticle();
    std::string body = item.textAt("bodys");
    litehtml::context context;
    std::string css = render::LitehtmlEngine::masterStylesheet();
    context.load_master_stylesheet(css.c_str());
    // Documents keep a pointer to the container, so it must outlive them; each one is released
    // inside the timed lambda below.
    FixedAdvanceContainer container;
    for (auto _ : state) {
        // The reader is the subject and bare litehtml the anchor. Both sides start from the HTML
        // text each time, so parsing counts for both, while the stylesheet was loaded into the
        // context beforehand.
        auto figures = bench::timeSideBySide(
            15, [&] { benchmark::DoNotOptimize(readerLayout(item)); },
            [&] {
                auto document = litehtml::document::createFromUTF8(body.c_str(), &container, &context);
                // Takes the reader's margin off both sides so the lines wrap at a matching width;
                // a margin of 10, say, would leave 300.
                document->render(320 - 2 * static_cast<int>(NewsItemWebView::margin));
                benchmark::DoNotOptimize(document->height());
            });
        state.counters["reader_ms"] = figures.subjectMs;
        state.counters["bare_litehtml_ms"] = figures.anchorMs;
        state.counters["x_bare_litehtml"] = figures.ratio();
    }
}
// One iteration is enough because timeSideBySide does its own repeated timing. The results are in
// the counters; the benchmark's own time covers the whole comparison.
BENCHMARK(BM_ReaderOverBareLitehtml)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
