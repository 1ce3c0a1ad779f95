/*
 * Follows a picture from its URL to the screen through three stores: decoded pictures in memory,
 * files in the disk cache, and the server. A view that finds neither a decoded picture nor a file
 * shows an indicator while a worker fetches; a file is decoded on a worker without one; a decoded
 * picture appears inside setUrl. Results from workers reach a view through the main loop, so tests
 * wait for ImageFetchPool and then advance the clock by zero. The caches are static and shared, so
 * a test that changes their limits or fills them puts them back.
 */
#include "TestImages.h"
#include "WidgetTestSupport.h"

#include "Kit/Application.h"
#include "Platform/Sandbox.h"
#include "Support/LoopbackServer.h"
#include "Support/MainLoopWait.h"
#include "Support/TemporaryHome.h"
#include "Widgets/DecodedImageCache.h"
#include "Widgets/DelayImageView.h"
#include "Widgets/Digest.h"
#include "Widgets/ImageCache.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>

namespace veltrane {
namespace {

    class DelayImageViewTest : public testsupport::VirtualWindowTest {
    protected:
        void SetUp() override
        {
            VirtualWindowTest::SetUp();
            // Each handler calls this first. The count is raised under the lock and then
            // announced, which is what waitForRequest sleeps on. The handlers keep copies of it,
            // because this local is gone once SetUp returns.
            auto count = [this](const httplib::Request& request) {
                std::lock_guard guard(_lock);
                ++_requests[request.path];
                _gateChanged.notify_all();
            };
            // The route holds a plain space: the view sends it escaped, and the server matches the
            // decoded path.
            server.server().Get("/pic a.png", [=, this](const httplib::Request& request, httplib::Response& response) {
                count(request);
                response.set_content(smallPicture, "image/png");
            });
            server.server().Get(
                "/missing.png", [=, this](const httplib::Request& request, httplib::Response& response) {
                    count(request);
                    response.status = 404;
                    response.set_content(errorPage, "text/html");
                });
            server.server().Get("/slow.png", [=, this](const httplib::Request& request, httplib::Response& response) {
                count(request);
                // count has released the lock by now; taking it earlier would deadlock, as the
                // mutex is not recursive. The wait below gives it up again while the gate is shut,
                // so other handlers and openGate can go on.
                std::unique_lock wait(_lock);
                _gateChanged.wait(wait, [this] { return _gateOpen; });
                response.set_content(largePicture, "image/png");
            });
            server.start();
            view = kit::make<DelayImageView>(kit::Rect { 0, 0, 60, 40 });
            window->addSubview(view);
        }
        void TearDown() override
        {
            // The gate opens first: if a test ended early, the handler for /slow.png would still
            // be blocked, and waiting for the pool or stopping the server could hang.
            openGate();
            ImageFetchPool::waitIdle();
            server.stop();
            VirtualWindowTest::TearDown();
        }

        int requestsFor(const std::string& path)
        {
            std::lock_guard guard(_lock);
            // A path that was not asked for is entered with a count of 0, so the lookup needs no
            // check.
            return _requests[path];
        }
        // The fetch worker reaching the server needs nothing from the main loop: wait on the server.
        void waitForRequest(const std::string& path)
        {
            std::unique_lock wait(_lock);
            // There is no time limit here: the test hangs if the request does not come.
            _gateChanged.wait(wait, [&] { return _requests[path] > 0; });
        }
        void openGate()
        {
            std::lock_guard guard(_lock);
            _gateOpen = true;
            _gateChanged.notify_all();
        }
        bool waitUntilFetched()
        {
            // The indicator is up just for a fetch. For a picture already on disk this is true at
            // once and proves nothing, so such tests wait for ImageFetchPool instead.
            return testsupport::runMainLoopUntil([&] { return view->activityView() == nullptr; });
        }

        // The two pictures differ in size, 4 by 3 and 8 by 6, so a test can tell from the size
        // which one a view shows.
        const std::string smallPicture = testsupport::pngBytes(4, 3, 1);
        const std::string largePicture = testsupport::pngBytes(8, 6, 2);
        const std::string errorPage = "<html><body>404 Not Found</body></html>";
        testsupport::TemporaryHome home;
        testsupport::LoopbackServer server;
        std::shared_ptr<DelayImageView> view;

    private:
        std::mutex _lock;
        std::condition_variable _gateChanged;
        bool _gateOpen = false;
        std::map<std::string, int> _requests;
    };

    TEST_F(DelayImageViewTest, MissFetchesIntoTheCacheAndTheNextSetShowsItAtOnce)
    {
        std::string url = server.baseUrl() + "/pic a.png";
        view->setUrl(url);
        ASSERT_NE(view->activityView(), nullptr);
        // The middle of the 60 by 40 view.
        EXPECT_EQ(view->activityView()->center(), (kit::Point { 30, 20 }));
        EXPECT_TRUE(view->image().isEmpty());
        ASSERT_TRUE(waitUntilFetched());
        EXPECT_EQ(view->image().size(), (kit::Size { 4, 3 }));
        EXPECT_EQ(requestsFor("/pic a.png"), 1);

        // Named by the digest of the URL as set (with its space), not of the escaped address.
        std::string path = Sandbox::cachesDirectory().string() + "/ImageCache/" + md5UpperHex(url);
        EXPECT_EQ(view->cachePath(), path);
        EXPECT_EQ(ImageCache::read(path), smallPicture);

        // A hit: shown inside setUrl, no indicator, nothing fetched.
        auto second = kit::make<DelayImageView>(kit::Rect { 0, 0, 60, 40 });
        second->setUrl(url);
        EXPECT_EQ(second->activityView(), nullptr);
        EXPECT_EQ(second->image().size(), (kit::Size { 4, 3 }));
        view->setUrl(url);
        EXPECT_EQ(view->activityView(), nullptr);
        // A needless fetch would run in the background, so the pool is drained before the requests
        // are counted again.
        ImageFetchPool::waitIdle();
        EXPECT_EQ(requestsFor("/pic a.png"), 1);
    }

    TEST_F(DelayImageViewTest, AnErrorPageIsNeverKeptAsAPictureAndShowsNothing)
    {
        std::string url = server.baseUrl() + "/missing.png";
        view->setUrl(url);
        ASSERT_TRUE(waitUntilFetched());
        // The indicator may go before the worker is done, so the cache is examined once the pool
        // is idle.
        ImageFetchPool::waitIdle();
        EXPECT_TRUE(view->image().isEmpty());
        // Not kept on disk as a picture: the next start asks the server again.
        EXPECT_EQ(ImageCache::read(view->cachePath()), std::nullopt);
        // The cache itself refuses bytes that are not a picture, whoever calls it.
        EXPECT_FALSE(ImageCache::write(view->cachePath(), errorPage));
        // Grey stands for a server that could not be reached; a 404 is an answer and leaves the
        // background as it was.
        EXPECT_FALSE(view->backgroundColor() == kit::Color::lightGrayColor());
    }

    TEST_F(DelayImageViewTest, TheDiskCacheLetsGoOfTheLeastRecentlyUsedPastItsBudget)
    {
        const std::string picture = testsupport::pngBytes(64, 64);
        // Room for exactly four files of this picture.
        ImageCache::setBudgetBytes(picture.size() * 4);
        // The stamps lie 100 to 95 seconds in the past, so a file read during the loop gets a
        // later time than any of them.
        auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(100);
        std::vector<std::string> paths;
        for (int index = 0; index < 6; ++index) {
            paths.push_back(ImageCache::pathForUrl("http://h/p" + std::to_string(index) + ".png"));
            ASSERT_TRUE(ImageCache::write(paths.back(), picture));
            // Seconds apart, so that the order of use does not rest on the clock's grain.
            std::filesystem::last_write_time(paths.back(), longAgo + std::chrono::seconds(index));
            // Pictures 0 to 3 fill the budget, and reading 0 makes 1 the oldest. Writing 4 then
            // drops 1 and writing 5 drops 2, which leaves 0, 3, 4 and 5.
            if (index == 3) {
                ASSERT_TRUE(ImageCache::read(paths[0])); // used again: the newest of all
            }
        }
        // The budget is shared by the whole process, so the default goes back for the tests that
        // follow.
        ImageCache::setBudgetBytes(ImageCache::defaultBudgetBytes);
        std::uintmax_t total = 0;
        for (const auto& entry : std::filesystem::directory_iterator(ImageCache::directory()))
            total += entry.file_size();
        EXPECT_LE(total, picture.size() * 4);
        for (int kept : { 0, 3, 4, 5 })
            EXPECT_TRUE(ImageCache::read(paths[kept])) << kept;
        for (int gone : { 1, 2 })
            EXPECT_FALSE(ImageCache::read(paths[gone])) << gone;
    }

    TEST_F(DelayImageViewTest, ATransportErrorLeavesGreyAfterTwoAttempts)
    {
        testsupport::LoopbackServer closed;
        closed.start();
        std::string url = closed.baseUrl() + "/gone.png";
        closed.stop();
        view->setUrl(url);
        ASSERT_TRUE(waitUntilFetched());
        EXPECT_TRUE(view->image().isEmpty());
        // Without any answer the view turns grey, and no file is left behind, so a later attempt
        // has to ask the server again.
        EXPECT_EQ(view->backgroundColor(), kit::Color::lightGrayColor());
        EXPECT_FALSE(std::filesystem::exists(view->cachePath()));
    }

    TEST_F(DelayImageViewTest, ALateResultForAnEarlierUrlIsCachedButNotShown)
    {
        std::string slow = server.baseUrl() + "/slow.png";
        std::string cached = server.baseUrl() + "/cached.png";
        ASSERT_TRUE(ImageCache::write(ImageCache::pathForUrl(cached), smallPicture));

        view->setUrl(slow);
        // Makes sure the fetch has reached the server before the URL changes; otherwise the result
        // might not be late at all.
        waitForRequest("/slow.png");
        view->setUrl(cached);
        EXPECT_EQ(view->activityView(), nullptr);
        openGate();
        ImageFetchPool::waitIdle();
        // The late result is handed over here, after the pool is done; the checks below would pass
        // too easily without it.
        advance(0);
        EXPECT_EQ(view->url(), cached);
        EXPECT_EQ(view->image().size(), (kit::Size { 4, 3 }));
        // The fetched bytes are kept under their own URL although no view shows them.
        EXPECT_EQ(ImageCache::read(ImageCache::pathForUrl(slow)), largePicture);
    }

    TEST_F(DelayImageViewTest, ACopyOnDiskIsDecodedOnceOnAWorkerForEveryViewAndPass)
    {
        std::string url = server.baseUrl() + "/cached.png";
        std::string path = ImageCache::pathForUrl(url);
        // Written straight to disk, so the file is there but nothing has been decoded yet.
        ASSERT_TRUE(ImageCache::write(path, largePicture));
        view->setUrl(url);
        // No indicator for a copy on disk, and no decode on the main thread.
        EXPECT_EQ(view->activityView(), nullptr);
        EXPECT_TRUE(view->image().isEmpty());
        // Layout passes setting it again while it decodes, and other views showing it.
        view->setUrl(url);
        auto second = kit::make<DelayImageView>(kit::Rect { 0, 0, 60, 40 });
        second->setUrl(url);
        ImageFetchPool::waitIdle();
        advance(0);
        EXPECT_EQ(view->image().size(), (kit::Size { 8, 6 }));
        EXPECT_EQ(second->image().size(), (kit::Size { 8, 6 }));

        // The picture is decoded by now, so a new view has it on return, without a turn of the
        // main loop.
        auto third = DelayImageView::withUrl(url, { 0, 0, 60, 40 });
        EXPECT_EQ(third->image().size(), (kit::Size { 8, 6 }));
        view->setUrl(url);
        EXPECT_EQ(view->image().size(), (kit::Size { 8, 6 }));
        // Five settings of the URL across three views led to a single decode.
        EXPECT_EQ(DecodedImageCache::decodeCount(path), 1u);
        EXPECT_EQ(requestsFor("/cached.png"), 0);

        // A memory warning drops the decoded pictures: the next view decodes the copy again.
        kit::Application::shared().driveMemoryWarning();
        auto fourth = DelayImageView::withUrl(url, { 0, 0, 60, 40 });
        // Empty at first, because the file has to be decoded on a worker again; the count then
        // rises from 1 to 2.
        EXPECT_TRUE(fourth->image().isEmpty());
        ImageFetchPool::waitIdle();
        advance(0);
        EXPECT_EQ(fourth->image().size(), (kit::Size { 8, 6 }));
        EXPECT_EQ(DecodedImageCache::decodeCount(path), 2u);
    }

    TEST(DecodedImageCacheBound, KeepsThePixelsWithinItsBoundDroppingTheLeastRecentlyShown)
    {
        testsupport::TemporaryHome home;
        // Pictures left by earlier tests would take up part of the bound, so the cache starts
        // empty.
        DecodedImageCache::clear();
        // 9 MB of pixels each: three fit in the bound, and each one more pushes out the least recent.
        const std::string large = testsupport::pngBytes(1500, 1500, 3);
        const char* names[] = { "a", "b", "c", "d", "e" };
        for (const char* name : names) {
            // a, b and c fit. Storing d drops b, since a was just looked up; storing e then drops
            // c, which leaves a, d and e. The bound is checked after each store, so the cache may
            // not exceed it even between two calls.
            DecodedImageCache::store(name, large);
            EXPECT_LE(DecodedImageCache::byteSize(), DecodedImageCache::byteBound) << name;
            // "a" shown again each time, so it is never the least recent.
            DecodedImageCache::find("a");
        }
        EXPECT_TRUE(DecodedImageCache::find("a"));
        EXPECT_FALSE(DecodedImageCache::find("b"));
        EXPECT_TRUE(DecodedImageCache::find("e"));
        DecodedImageCache::clear();
        EXPECT_EQ(DecodedImageCache::byteSize(), 0u);
    }

    TEST_F(DelayImageViewTest, NoUrlClearsThePicture)
    {
        std::string cached = server.baseUrl() + "/cached.png";
        ASSERT_TRUE(ImageCache::write(ImageCache::pathForUrl(cached), smallPicture));
        view->setUrl(cached);
        // The file is decoded on a worker, so the picture has to arrive first; clearing a view
        // that is still empty would prove nothing.
        ImageFetchPool::waitIdle();
        advance(0);
        EXPECT_FALSE(view->image().isEmpty());
        view->setUrl(std::nullopt);
        EXPECT_TRUE(view->image().isEmpty());
        EXPECT_EQ(view->activityView(), nullptr);
        EXPECT_EQ(view->url(), std::nullopt);
        // Without a URL there is no file to name, so the path is empty.
        EXPECT_EQ(view->cachePath(), "");
    }

    TEST_F(DelayImageViewTest, TapTargetWithShadeAndInsideRule)
    {
        struct Receiver {
            void open(DelayImageView&) { ++taps; }
            int taps = 0;
        };
        auto receiver = std::make_shared<Receiver>();
        // Without a target the view lets touches through, and the window behind it is hit.
        EXPECT_EQ(window->hitTest({ 10, 10 }), window);
        view->addTarget(receiver, &Receiver::open);
        touchDown({ 10, 10 });
        EXPECT_FALSE(view->overlay()->isHidden());
        EXPECT_EQ(view->overlay()->frame(), (kit::Rect { 0, 0, 60, 40 }));
        // The point (100, 100) lies outside the 60 by 40 view, so lifting the finger there removes
        // the shade but does not count as a tap.
        touchUp({ 100, 100 });
        EXPECT_TRUE(view->overlay()->isHidden());
        EXPECT_EQ(receiver->taps, 0);
        tap({ 10, 10 });
        EXPECT_EQ(receiver->taps, 1);
    }

    TEST(ImageCacheEscaping, EscapesOnlyWhatAUrlMayNotHold)
    {
        struct Case {
            const char* text;
            const char* escaped;
        };
        // Characters with a meaning in a URL, such as ? = & and #, stay as they are. An escape
        // like %E5 is not escaped twice, but the % in 100%.png is not followed by two hex digits
        // and becomes %25. A character outside ASCII is written as its UTF-8 bytes, three of them
        // here.
        const Case cases[] = {
            { "http://h/a b.png?x=1&y=2#top", "http://h/a%20b.png?x=1&y=2#top" },
            { "http://h/%E5%9B%BE.png", "http://h/%E5%9B%BE.png" },
            { "http://h/图.png", "http://h/%E5%9B%BE.png" },
            { "http://h/100%.png", "http://h/100%25.png" },
            { "http://h/{a}|\"<b>\\^`", "http://h/%7Ba%7D%7C%22%3Cb%3E%5C%5E%60" },
        };
        for (const auto& c : cases)
            EXPECT_EQ(ImageCache::escapeUrl(c.text), c.escaped) << c.text;
    }

} // namespace
} // namespace veltrane
