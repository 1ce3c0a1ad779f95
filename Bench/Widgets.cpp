// Widget costs: showing a cached 100 KB JPEG from setUrl (file read and decode included), and a
// carousel flicked through 50 pages on the virtual clock (with the most page views alive at once).
#include "Kit/Animation.h"
#include "Kit/Window.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Support/TemporaryHome.h"
#include "Widgets/DelayImageView.h"
#include "Widgets/ImageCache.h"
#include "Widgets/PredictScrollView.h"
#include "Widgets/TestImages.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace veltrane;

// A noise JPEG of at least `minimumBytes` (noise keeps the encoder from shrinking it).
std::string jpegOfAtLeast(std::size_t minimumBytes)
{
    // The square grows by 10 pixels a side until the encoded size is reached; the loop has no
    // other way out.
    for (int side = 100;; side += 10) {
        std::string bytes = testsupport::jpegBytes(side, side, 85);
        if (bytes.size() >= minimumBytes)
            return bytes;
    }
}

void BM_CacheHitShownFromSetUrl(benchmark::State& state)
{
    testsupport::TemporaryHome home;
    std::string jpeg = jpegOfAtLeast(100 * 1024);
    std::string url = "http://127.0.0.1:1/news/photo.jpg";
    // The picture is stored under the path its URL maps to before the first setUrl, so the view
    // finds a file to read.
    ImageCache::write(ImageCache::pathForUrl(url), jpeg);
    auto view = kit::make<DelayImageView>(kit::Rect { 0, 0, 320, 180 });
    for (auto _ : state) {
        view->setUrl(url);
        // The image has to be there, with no activity view, as soon as setUrl returns; otherwise
        // the time would cover only the start of a load and not the decode.
        if (view->image().isEmpty() || view->activityView())
            state.SkipWithError("not a synchronous cache hit");
        benchmark::DoNotOptimize(view->image().bitmap());
    }
    state.counters["jpeg_bytes"] = static_cast<double>(jpeg.size());
    state.counters["pixels"] = view->image().size().width * view->image().size().height;
    // Throughput is counted in encoded JPEG bytes, not in decoded pixels.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * jpeg.size()));
}
BENCHMARK(BM_CacheHitShownFromSetUrl)->Unit(benchmark::kMicrosecond);

// Answers each request for a page with a new plain view and counts it, so `created` also shows
// pages that were asked for again.
class CarouselPages : public PredictScrollViewDelegate {
public:
    std::shared_ptr<kit::View> viewForPage(PredictScrollView&, int, kit::Rect frame) override
    {
        ++created;
        return kit::make<kit::View>(frame);
    }
    void scrollToPage(PredictScrollView&, int) override { }
    int created = 0;
};

void BM_CarouselFlickThroughFiftyPages(benchmark::State& state)
{
    RunLoop::main().bindToCurrentThread();
    RunLoop::main().setClock(std::make_shared<VirtualClock>());
    int mostAlive = 0;
    int pagesCreated = 0;
    for (auto _ : state) {
        // Run loop and animations are reset before the new window is built, so nothing pending
        // from the iteration before moves this pager.
        RunLoop::main().reset();
        kit::Animation::reset();
        auto window = kit::make<kit::Window>(kit::Rect { 0, 0, 320, 480 });
        auto source = std::make_shared<CarouselPages>();
        auto pager = kit::make<PredictScrollView>(kit::Rect { 0, 0, 320, 180 });
        window->addSubview(pager);
        pager->setDelegate2(source);
        pager->setNumberOfPages(50);
        pager->setCurrentPage(0);
        // Touches carry the run loop's time, so the speed of a flick follows the virtual clock and
        // not the speed of the machine.
        auto now = [] { return RunLoop::main().now(); };
        // 49 swipes of one page each lead from page 0 to page 49.
        for (int swipe = 0; swipe < 49; ++swipe) {
            window->sendTouch(kit::TouchPhase::Began, { 300, 90 }, now());
            for (int step = 1; step <= 8; ++step) {
                RunLoop::main().advance(1.0 / 60);
                // The finger goes 32 points left per frame: x is 268 after step 1 and 44 after
                // step 8, where the touch ends. That is 256 points in 8/60 s, or 1920 points a
                // second.
                window->sendTouch(kit::TouchPhase::Moved, { 300 - 32.0 * step, 90 }, now());
                mostAlive = std::max(mostAlive, pager->loadedPageCount());
            }
            window->sendTouch(kit::TouchPhase::Ended, { 44, 90 }, now());
            // A quick flick: the next swipe starts before the paging animation has quite settled.
            for (int frame = 0; frame < 20; ++frame) {
                RunLoop::main().advance(1.0 / 60);
                // Sampled while the pager glides as well as while the finger drags, since the peak
                // may fall in either phase.
                mostAlive = std::max(mostAlive, pager->loadedPageCount());
            }
        }
        // A single swipe that fails to turn its page leaves the pager short of 49, and the
        // counters would then describe a shorter ride.
        if (pager->currentPage() != 49)
            state.SkipWithError("the flick did not reach the last page");
        // Holds the count of the latest iteration, as each has its own source, whereas mostAlive
        // is the peak over all iterations.
        pagesCreated = source->created;
    }
    state.counters["most_page_views_alive"] = mostAlive;
    state.counters["page_views_created"] = pagesCreated;
    RunLoop::main().reset();
}
BENCHMARK(BM_CarouselFlickThroughFiftyPages)->Unit(benchmark::kMillisecond);

} // namespace
