/*
 * Follows an article from its HTML to pixels: the markup is bounded, laid out by the litehtml
 * engine, given its pictures and drawn. Layout tests compare heights with one another, so they do
 * not depend on exact font metrics. Picture tests run a loopback server, wait on the main loop
 * until the shared store has no fetches left, and then look at the store, the page or the requests
 * the server saw. The last tests check the fetch rules by themselves, first on addresses alone and
 * then on real connections.
 */
#include "RenderTestSupport.h"

#include "Kit/HtmlLayoutEngine.h"
#include "Kit/WebView.h"
#include "Platform/HttpClient.h"
#include "Platform/PictureFetch.h"
#include "Render/FrameRenderer.h"
#include "Render/HtmlContainer.h"
#include "Render/HtmlImageStore.h"
#include "Render/HtmlInputBounds.h"
#include "Render/HtmlPage.h"
#include "Render/ImageSurfaceCache.h"
#include "Support/LoopbackServer.h"
#include "Support/MainLoopWait.h"

#include <condition_variable>
#include <mutex>

namespace veltrane {
namespace {

    using render::Snapshot;

    class HtmlPageTest : public testsupport::RenderTest {
    protected:
        kit::Size layout(const std::string& html, double width = 300)
        {
            // The body has no margin, so a height is that of the content alone and can be compared
            // with multiples of one line.
            auto document = kit::HtmlLayoutEngine::shared()->createDocument(
                "<body style=\"margin:0\">" + html + "</body>", "http://news.example/a/item.html", "");
            return document->layout(width);
        }
    };

    // An article's text breaks where its language allows: a closing mark stays with the character
    // before it (it never starts a line), a Latin word stays whole, spaces go apart.
    TEST(HtmlTextBreaks, ClosingMarksStayWithTheTextBeforeThemAndLatinWordsStayWhole)
    {
        std::vector<std::string> words, spaces;
        // The two callbacks receive the pieces in reading order, words in one list and spaces in
        // the other.
        render::HtmlContainer::splitByLanguage(
            "会议顺利召开。总结全年成绩，部署 new year 工作！", [&](const std::string& word) { words.push_back(word); },
            [&](const std::string& space) { spaces.push_back(space); });
        for (const auto& word : words)
            for (const char* mark : { "。", "，", "！" })
                EXPECT_FALSE(word.starts_with(mark)) << word;
        // The match is on whole pieces, so finding "开。" also shows that the characters before it
        // were split off and did not stay in one long run.
        auto holds = [&](const char* word) { return std::find(words.begin(), words.end(), word) != words.end(); };
        EXPECT_TRUE(holds("开。"));
        EXPECT_TRUE(holds("绩，"));
        EXPECT_TRUE(holds("new"));
        EXPECT_TRUE(holds("year"));
        // The spaces are the ones before "new", between the two Latin words and after "year".
        EXPECT_EQ(spaces.size(), 3u);
        // Joining the words without their spaces must give the sentence with just those three
        // spaces gone, which catches a piece dropped or given twice.
        std::string joined;
        for (const auto& word : words)
            joined += word;
        EXPECT_EQ(joined, "会议顺利召开。总结全年成绩，部署newyear工作！"); // nothing lost
    }

    TEST_F(HtmlPageTest, TheRendererInstallsLitehtmlWithOurStylesheet)
    {
        // The cast gives null for an engine of another type, so this checks which class is
        // installed and not merely that some engine is.
        EXPECT_NE(dynamic_cast<render::LitehtmlEngine*>(kit::HtmlLayoutEngine::shared().get()), nullptr);
        EXPECT_NE(render::LitehtmlEngine::masterStylesheet().find("list-item"), std::string::npos);
    }

    TEST_F(HtmlPageTest, BlocksStackAndInlineRunsShareALine)
    {
        // Without a user-agent stylesheet all of these would flow on one line.
        double oneLine = layout("<span>企业新闻</span>").height;
        // This guards the comparisons below: with a height of 0, multiples of one line would prove
        // little.
        EXPECT_GT(oneLine, 10);
        // Bold and italic may measure slightly differently from plain text, so a difference of 1
        // is allowed, far less than a second line would add.
        EXPECT_NEAR(layout("<b>企业</b><i>新闻</i>").height, oneLine, 1);
        // Two paragraphs have to exceed two lines, because the space between blocks comes on top
        // of the text.
        EXPECT_GT(layout("<p>第一段</p><p>第二段</p>").height, 2 * oneLine);
        // The 1 taken off leaves room for rounding, while items sharing a line would still fall
        // well short of three lines.
        EXPECT_GT(layout("<ul><li>一</li><li>二</li><li>三</li></ul>").height, 3 * oneLine - 1);
        EXPECT_GT(layout("<table><tr><td>甲</td></tr><tr><td>乙</td></tr></table>").height, 2 * oneLine - 1);
        // A long paragraph wraps more in a narrow column.
        std::string paragraph
            = "<p>" + std::string(40, 'x') + " 中文内容会在任何字之间换行，English words wrap at spaces.</p>";
        EXPECT_GT(layout(paragraph, 120).height, layout(paragraph, 300).height);
    }

    TEST_F(HtmlPageTest, LinksResolveAgainstThePage)
    {
        auto document = kit::HtmlLayoutEngine::shared()->createDocument(
            "<body style=\"margin:0\"><a href=\"../survey?id=4\">调查问卷</a><p>正文</p></body>",
            "http://news.example/a/item.html", "");
        // Links are found by position, so the document has to be laid out before it can be asked
        // about a point.
        document->layout(300);
        // The relative address is appended to the page's directory "/a/" and the ".." is left in,
        // not folded away.
        EXPECT_EQ(document->linkAt({ 10, 8 }), std::optional<std::string>("http://news.example/a/../survey?id=4"));
        // This point lies far below the two lines of content, and the answer there is no link
        // rather than the nearest one.
        EXPECT_EQ(document->linkAt({ 10, 200 }), std::nullopt);
    }

    TEST_F(HtmlPageTest, AddressesResolveLikeABrowser)
    {
        using render::HtmlImageStore;
        // The base has a port, a file name and a query so that each form shows what it keeps.
        // "pic.png" replaces the file name and query, "/img/a.jpg" keeps just host and port,
        // "//cdn.example/b.png" keeps just the scheme, and a full address keeps nothing. With no
        // base, the address comes back unchanged.
        const std::string base = "http://h.example:8080/news/item.html?id=3";
        EXPECT_EQ(HtmlImageStore::resolve("pic.png", base), "http://h.example:8080/news/pic.png");
        EXPECT_EQ(HtmlImageStore::resolve("/img/a.jpg", base), "http://h.example:8080/img/a.jpg");
        EXPECT_EQ(HtmlImageStore::resolve("//cdn.example/b.png", base), "http://cdn.example/b.png");
        EXPECT_EQ(HtmlImageStore::resolve("https://other.example/c.png", base), "https://other.example/c.png");
        EXPECT_EQ(HtmlImageStore::resolve("d.png", ""), "d.png");
    }

    TEST_F(HtmlPageTest, WebViewDrawsItsPageAndPictures)
    {
        // The picture is stored beforehand under its full address, the one "red.png" resolves to
        // on this page, so drawing it needs no network.
        render::HtmlImageStore::shared().insert("http://news.example/a/red.png", testsupport::redBlueImage(40, 40));
        auto web = kit::make<kit::WebView>(kit::Rect { 0, 0, 200, 300 });
        web->loadHTMLString(
            "<body style=\"margin:0\"><img src=\"red.png\" width=\"40\" height=\"40\"><p>企业通知正文</p></body>",
            "http://news.example/a/item.html");
        RunLoop::main().advance(0.1);
        ASSERT_TRUE(web->document());
        web->layoutIfNeeded();
        // The picture alone is 40 tall, so anything above that shows that the paragraph was laid
        // out below it.
        EXPECT_GT(web->scrollView()->contentSize().height, 40);
        auto surface = Snapshot::render(*web, 2);
        EXPECT_TRUE(testsupport::isNear(Snapshot::pixelAtPoint(surface.get(), 5, 20), 255, 0, 0));
        // The scan is in pixels at scale 2: rows 90 to 199 are points 45 to 99, below the 40-point
        // picture. Alpha is tested as well, because a fully transparent pixel also has little red
        // and would pass for dark text.
        int dark = 0;
        for (int y = 90; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                dark += Snapshot::pixelAt(surface.get(), x, y).alpha > 128
                    && Snapshot::pixelAt(surface.get(), x, y).red < 100;
        EXPECT_GT(dark, 50); // the paragraph's text
    }

    TEST_F(HtmlPageTest, APictureThatLandsLaterGrowsTheScrollableHeight)
    {
        // 120 points tall, and the page gives no size: only the picture itself says how tall it is.
        auto tall = kit::make<kit::View>(kit::Rect { 0, 0, 60, 120 });
        tall->setBackgroundColor(kit::Color::redColor());
        std::string png = Snapshot::encodePng(Snapshot::render(*tall, 1).get());
        // The picture is held back until the height without it has been read.
        std::mutex releaseLock;
        // The server's handler waits on this signal, so the test and not the timing decides when
        // the picture arrives.
        std::condition_variable releaseSignal;
        bool released = false;
        testsupport::LoopbackServer server;
        server.server().Get("/tall.png", [&, png](const httplib::Request&, httplib::Response& response) {
            std::unique_lock wait(releaseLock);
            // The predicate covers a release that comes before the handler starts to wait; a bare
            // wait would miss that signal and block.
            releaseSignal.wait(wait, [&] { return released; });
            response.set_content(png, "image/png");
        });
        server.start();
        auto release = [&] {
            std::lock_guard guard(releaseLock);
            released = true;
            releaseSignal.notify_all();
        };
        auto web = kit::make<kit::WebView>(kit::Rect { 0, 0, 200, 100 });
        web->loadHTMLString("<body style=\"margin:0\"><img src=\"/tall.png\"><p>企业通知正文</p></body>",
            server.baseUrl() + "/news/item.html");
        // The page is loaded and laid out here while its picture is still held back.
        RunLoop::main().advance(0.1);
        double before = web->scrollView()->contentSize().height;
        // The flag is cleared before the picture is released, so if it is set at the end, that was
        // caused by the picture's arrival.
        render::FrameRenderer::clearNeedsDisplay(*web);
        release();
        // The fetch takes real time on another thread, so the main loop is run repeatedly until
        // the height changes. The picture is 120 tall; asking for 100 more leaves room for any
        // space the empty image took up before.
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
            return web->scrollView()->contentSize().height >= before + 100;
        })) << "content height stayed "
            << web->scrollView()->contentSize().height;
        // The scroll view has to follow the document, or the bottom of the grown page could not be
        // reached.
        EXPECT_NEAR(web->documentSize().height, web->scrollView()->contentSize().height, 0.5);
        EXPECT_TRUE(web->needsDisplay()); // the window draws the page again with its picture
        release(); // also when an assertion above returned early, so the server can stop
    }

    std::string repeated(const std::string& text, int times)
    {
        std::string out;
        for (int index = 0; index < times; ++index)
            out += text;
        return out;
    }

    TEST_F(HtmlPageTest, AnArticleOfDeeplyNestedMarkupIsLaidOutWithItsText)
    {
        // Unbounded, the library's style parsing recursed once per level until the stack ran out.
        for (const std::string& level :
            { std::string("<div>"), std::string("<span><b>"), std::string("<ul><li>"), std::string("<li>") }) {
            // The 20000 levels are left open, as a broken page might do, and the text stands
            // inside the innermost one.
            std::string html = repeated(level, 20000) + "<p>企业通知正文</p>";
            kit::Size size = layout(html);
            // The height shows that the text is still laid out; giving up on the page and
            // returning an empty layout would not pass.
            EXPECT_GT(size.height, 10) << level;
        }
    }

    TEST_F(HtmlPageTest, WhatReachesTheLayoutEngineIsBounded)
    {
        using render::HtmlInputBounds;
        struct Case {
            const char* what;
            std::string html;
            std::string bounded;
        };
        // The cases are built from the limits themselves, so they stay at the edge when a limit
        // changes.
        const int deepest = HtmlInputBounds::maximumDepth;
        // With three levels too many, the three innermost start tags go together with their end
        // tags, and the rest stays balanced. Paragraphs and list items left open end where the
        // next one starts, so their number does not count as depth. Past the element limit the two
        // extra "<i>" leave just their characters, and "<br>" leaves nothing. In the last row the
        // depth is back at zero, so the new "<div>" is kept.
        const Case cases[] = {
            { "nesting past the limit loses its tags, not its text",
                repeated("<div>", deepest + 3) + "正文" + repeated("</div>", deepest + 3),
                repeated("<div>", deepest) + "正文" + repeated("</div>", deepest) },
            { "siblings and elements that hold nothing keep every tag",
                repeated("<p>段<br><img src=\"a.png\"/>", deepest + 5) + repeated("<li>项", deepest + 5),
                repeated("<p>段<br><img src=\"a.png\"/>", deepest + 5) + repeated("<li>项", deepest + 5) },
            { "markup in comments, scripts and attributes is no element",
                "<!-- <div><div> --><script>var s = '<div>';</script><a title=\"<div>\">x</a>",
                "<!-- <div><div> --><script>var s = '<div>';</script><a title=\"<div>\">x</a>" },
            { "text that only looks like a tag", "1 < 2 <3 a<>b", "1 < 2 <3 a<>b" },
            { "past the element limit only text is left",
                repeated("<i>字</i>", HtmlInputBounds::maximumElements + 2) + "<br>",
                repeated("<i>字</i>", HtmlInputBounds::maximumElements) + "字字" },
            { "the end after the limit closes kept elements again",
                repeated("<div>", deepest + 1) + repeated("</div>", deepest + 1) + "<div>后</div>",
                repeated("<div>", deepest) + repeated("</div>", deepest) + "<div>后</div>" },
        };
        for (const auto& check : cases)
            EXPECT_EQ(HtmlInputBounds::bounded(check.html), check.bounded) << check.what;
        // The text is all one-byte characters, so the cut can fall exactly on the limit.
        std::string huge(HtmlInputBounds::maximumBytes + 4096, 'x');
        EXPECT_EQ(HtmlInputBounds::bounded(huge).size(), HtmlInputBounds::maximumBytes);
    }

    // A picture of `side` × `side` pixels in one colour: small as a file, large once decoded.
    std::string plainPng(int side)
    {
        kit::Bitmap bitmap;
        bitmap.width = side;
        bitmap.height = side;
        // The cast makes the whole product a std::size_t, so a large side does not overflow an
        // int. A side of 4096 gives 67,108,864 bytes. Each byte is the same, alpha included, which
        // makes one flat colour.
        bitmap.rgba.assign(static_cast<std::size_t>(side) * side * 4, 200);
        auto surface = render::ImageSurfaceCache::makeSurface(bitmap);
        std::string png = Snapshot::encodePng(surface);
        // The surface belongs to this function and encoding does not release it, so it is
        // destroyed here, after the bytes have been copied into the string.
        cairo_surface_destroy(surface);
        return png;
    }

    TEST_F(HtmlPageTest, ThePictureStoreDecodesToTheScreenAndLetsGoOfTheLeastRecent)
    {
        auto& store = render::HtmlImageStore::shared();
        const std::string png = plainPng(4096);
        testsupport::LoopbackServer server;
        // One route serves all the numbered addresses with the same picture, so the store sees
        // many different pictures at the cost of one encoding.
        server.server().Get(R"(/big(\d+)\.png)",
            [&](const httplib::Request&, httplib::Response& response) { response.set_content(png, "image/png"); });
        server.start();
        const std::string page = server.baseUrl() + "/news/item.html";
        // At full size each picture would take 64 MiB, so thirty would take 1920 MiB. The store
        // can keep to its budget only by shrinking them, dropping some, or both.
        const int pictures = 30;
        for (int index = 0; index < pictures; ++index)
            store.request(server.baseUrl() + "/big" + std::to_string(index) + ".png", page, {});
        // The sizes are read only after the last fetch has ended, since each picture that lands
        // changes what is held.
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !store.hasPendingFetches(); }));
        EXPECT_LE(store.heldBytes(), render::HtmlImageStore::budgetBytes);
        // The last one requested should have survived, and the first should have been dropped to
        // make room.
        const kit::Image* newest = store.find(server.baseUrl() + "/big" + std::to_string(pictures - 1) + ".png");
        ASSERT_NE(newest, nullptr);
        ASSERT_FALSE(newest->isEmpty());
        // The longer side is checked, so neither width nor height may pass the limit.
        EXPECT_LE(
            std::max(newest->bitmap()->width, newest->bitmap()->height), render::HtmlImageStore::maximumPixelSide());
        // Laid out at its own size: only the pixels were spared.
        EXPECT_NEAR(newest->size().width, 4096, 8);
        EXPECT_EQ(store.find(server.baseUrl() + "/big0.png"), nullptr) << "the least recently used is let go";
    }

    TEST_F(HtmlPageTest, AnArticleFromAServerCannotMakeTheAppFetchFromThisMachine)
    {
        // The list is filled on the server's threads and read by the test, so each access to it
        // takes the lock.
        std::vector<std::string> asked;
        std::mutex askedLock;
        testsupport::LoopbackServer local;
        // The pattern answers any path, so a request that should not happen is recorded and not
        // lost as a missing page.
        local.server().Get(R"(/.*)", [&](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard guard(askedLock);
            asked.push_back(request.path);
            response.set_content(plainPng(8), "image/png");
        });
        local.start();
        const std::string here = "127.0.0.1:" + std::to_string(local.port());
        struct Case {
            const char* what;
            std::string pageUrl;
            bool fetches;
        };
        const Case cases[] = {
            { "an article from a server elsewhere", "http://news.example/a/item.html", false },
            { "an article from this machine (the development server)", "http://" + here + "/a/item.html", true },
        };
        int round = 0;
        for (const auto& check : cases) {
            // Addresses of their own each round: the store remembers what it refused.
            const std::string tag = "?round=" + std::to_string(++round);
            // The page asks in four ways: an image by number, a background from the style, an
            // image by the name "localhost", and a file on disk. The first three lead to this
            // server; the last must not be read at all.
            const std::string html = "<body style=\"margin:0\"><img src=\"http://" + here + "/img.png" + tag + "\">"
                + "<div style=\"width:20px;height:20px;background-image:url(http://" + here + "/css.png" + tag
                + ")\"></div>" + "<img src=\"http://localhost:" + std::to_string(local.port()) + "/name.png" + tag
                + "\"><img src=\"file:///etc/passwd\"></body>";
            {
                // The inner block gives the lock back before the layout starts. The handler needs
                // the same lock, so holding it longer would stall the fetches being waited for.
                std::lock_guard guard(askedLock);
                asked.clear();
            }
            auto document = kit::HtmlLayoutEngine::shared()->createDocument(html, "", check.pageUrl);
            document->layout(300);
            // Drawing is offered by the concrete page class only. The static cast is valid because
            // the installed engine is the litehtml one, which an earlier test checks.
            auto page = std::static_pointer_cast<render::HtmlPage>(document);
            // The first wait ends what the layout asked for, and the one after drawing ends what
            // drawing asked for. A picture needed only when painting, such as a background, would
            // be missed without the second.
            ASSERT_TRUE(
                testsupport::runMainLoopUntil([&] { return !render::HtmlImageStore::shared().hasPendingFetches(); }));
            // The surface is there just so that the page can be drawn; its pixels are not looked
            // at.
            auto surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 300);
            auto cairo = cairo_create(surface);
            page->draw(cairo, { 0, 0, 300, 300 });
            cairo_destroy(cairo);
            cairo_surface_destroy(surface);
            ASSERT_TRUE(
                testsupport::runMainLoopUntil([&] { return !render::HtmlImageStore::shared().hasPendingFetches(); }));
            std::lock_guard guard(askedLock);
            // Three requests are the two images and the background, each fetched once even though
            // the page was laid out and then drawn.
            if (check.fetches)
                EXPECT_EQ(asked.size(), 3u) << check.what;
            else
                EXPECT_TRUE(asked.empty()) << check.what << ": " << (asked.empty() ? "" : asked.front());
        }
    }

    TEST(PictureFetch, OnlyWebAddressesAndNoHostOfThisMachineUnlessThePageCameFromOne)
    {
        struct Case {
            const char* url;
            const char* pageUrl;
            bool allowed;
        };
        const char* remote = "http://news.example/a.html";
        const Case cases[] = {
            { "http://cdn.example/a.png", remote, true },
            { "HTTPS://cdn.example:8443/a.png?x=1", remote, true },
            { "file:///etc/passwd", remote, false },
            { "ftp://cdn.example/a.png", remote, false },
            { "data:image/png;base64,iVBORw0KGgo=", remote, false },
            { "http://127.0.0.1:631/a.png", remote, false },
            { "http://127.9.9.9/a.png", remote, false },
            { "http://localhost/a.png", remote, false },
            { "http://LocalHost./a.png", remote, false },
            { "http://printer.localhost/a.png", remote, false },
            { "http://[::1]:8080/a.png", remote, false },
            { "http://[::ffff:127.0.0.1]/a.png", remote, false },
            { "http://169.254.169.254/latest/meta-data", remote, false },
            { "http://[fe80::1]/a.png", remote, false },
            { "http://0.0.0.0/a.png", remote, false },
            { "http://2130706433/a.png", remote, false },
            { "http://0x7f000001/a.png", remote, false },
            { "http://127.1/a.png", remote, false },
            { "http://someone@127.0.0.1/a.png", remote, false },
            { "http://127.0.0.1:8080/pictures/a.png", "http://127.0.0.1:8080/news/1", true },
            { "http://localhost:8080/a.png", "http://[::1]:8080/news/1", true },
            { "http://127.0.0.1/a.png", "", false },
        };
        for (const auto& check : cases)
            EXPECT_EQ(PictureFetch::mayFetch(check.url, check.pageUrl), check.allowed)
                << check.url << " for " << check.pageUrl;
    }

    TEST(PictureFetch, APeerOnThisMachineIsRefusedOnceConnectedAndTheBodyIsBounded)
    {
        testsupport::LoopbackServer server;
        // The body is just over the limit, so it fails because of its size and not because it is
        // huge.
        const std::string big(PictureFetch::maximumBytes + 1024, 'x');
        server.server().Get("/small.png",
            [](const httplib::Request&, httplib::Response& response) { response.set_content("png", "image/png"); });
        server.server().Get("/big.png",
            [&](const httplib::Request&, httplib::Response& response) { response.set_content(big, "image/png"); });
        server.start();
        // Whatever name led there, a request for a remote page's picture does not talk to this machine.
        auto refused = HttpClient::send(PictureFetch::request(server.baseUrl() + "/small.png", "http://news.example/"));
        // The address rule is not asked here, so the request itself has to carry the refusal and
        // apply it to the peer it connects to.
        EXPECT_FALSE(refused.succeeded());
        // The same picture succeeds when the page is on the same server, which shows that the
        // page's address caused the refusal above and not a broken server.
        auto allowed = HttpClient::send(PictureFetch::request(server.baseUrl() + "/small.png", server.baseUrl() + "/"));
        // This is asserted because the next line reads the response, which need not exist after a
        // failure.
        ASSERT_TRUE(allowed.succeeded());
        EXPECT_EQ(allowed.response->body, "png");
        // The page is allowed to fetch here, so only the size is left to fail it. A body over the
        // limit fails the whole request and is not handed back cut short.
        EXPECT_FALSE(
            HttpClient::send(PictureFetch::request(server.baseUrl() + "/big.png", server.baseUrl() + "/")).succeeded());
    }

} // namespace
} // namespace veltrane
