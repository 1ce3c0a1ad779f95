// The news tab, its carousel and the reader, driven by a finger against a real veltrane-devserver;
// geometry is read from the laid-out view tree.
#include "Kit/ProgressHUD.h"
#include "Kit/TextMeasurer.h"
#include "News/ArticleStore.h"
#include "News/Screens/FocusHeaderImageNewsView.h"
#include "News/Screens/NewsItemCell.h"
#include "News/Screens/NewsItemView.h"
#include "News/Screens/NewsItemWebView.h"
#include "News/Screens/NewsReader.h"
#include "News/Screens/NewsViewController.h"

#include "Support/ScreenTest.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace veltrane;
using kit::ViewQuery::findAll;

namespace {

// Entries made without an id all share "1", which is enough where only titles, pictures and counts
// are compared. An empty photo means the entry has no picture.
PlistValue entry(std::string title, std::string photo = "", std::string id = "1")
{
    PlistDictionary fields;
    fields.set("id", PlistValue(std::move(id)));
    fields.set("title", PlistValue(std::move(title)));
    fields.set("photosPath", PlistValue(std::move(photo)));
    return PlistValue(std::move(fields));
}

class NewsScreensTest : public testsupport::ScreenTest {
protected:
    // Returns once the first refresh has been answered, so callers can read rows and geometry
    // straight away. It expects entries and is therefore for tests that have a server.
    std::shared_ptr<NewsViewController> showNews()
    {
        auto news = kit::make<NewsViewController>(*loader);
        show(news);
        waitForIdle();
        EXPECT_FALSE(news->feed().items().empty());
        return news;
    }

    // Reads the server's own log through its admin command, so the paging test counts requests
    // that really arrived and not those the client believes it sent.
    std::string requestLog()
    {
        return testsupport::DevServerProcess::runToEnd(
            { "admin", "--data", (session().home().path() / "server").string(), "list-requests", "--path",
                "/zefa/resource/informationList" })
            .output;
    }
};

TEST_F(NewsScreensTest, AFirstPageOf20PagesOnAtTheEndAndAPullReplacesTheList)
{
    auto news = showNews();
    auto& table = *news->tableView();
    ASSERT_EQ(news->feed().items().size(), 20u);
    EXPECT_EQ(table.rowHeight(), 69);
    EXPECT_EQ(table.frame(), (kit::Rect { 0, 0, 320, news->view()->bounds().height() - 49 }));
    EXPECT_FALSE(news->headerNewsView()->isHidden());
    EXPECT_EQ(news->headerNewsView()->frame().size, (kit::Size { 320, 180 }));
    ASSERT_TRUE(news->loadMoreFootView());
    EXPECT_TRUE(news->loadMoreFootView()->enabled());
    EXPECT_EQ(news->loadMoreFootView()->frame().height(), 44);
    EXPECT_EQ(news->pullView()->frame().maxY(), 0); // just above the content
    EXPECT_EQ(news->pullView()->frame().width(), 320);
    // A copy, because the list it comes from is replaced by the pull at the end of the test.
    PlistValue firstOfFirstPage = news->feed().items()[0];

    // Flinging up until the list's end comes within 30 points asks for the next page. A page that
    // answers while the list is still gliding lengthens it, and the glide may reach the new end and
    // ask for the page after: each page is asked for once, in order.
    for (int fling = 0; fling < 12 && news->feed().items().size() == 20; ++fling) {
        sim().drag({ 160, 400 }, { 160, 80 }, 0.15);
        sim().settle();
        waitForIdle();
    }
    std::size_t shown = news->feed().items().size();
    ASSERT_GE(shown, 40u);
    EXPECT_EQ(shown % 20, 0u);
    EXPECT_EQ(table.numberOfRowsInSection(0), static_cast<int>(shown));
    EXPECT_NE(news->feed().items()[20].textAt("id"), news->feed().items()[0].textAt("id"));
    std::string log = requestLog();
    auto asked = [&](std::size_t start) {
        std::string query = "start=" + std::to_string(start) + "&size=20";
        std::size_t count = 0;
        for (auto at = log.find(query); at != std::string::npos; at = log.find(query, at + 1))
            count += at == 0 || !std::isdigit(static_cast<unsigned char>(log[at - 1])); // not "start=120"
        return count;
    };
    // With 40 entries shown this checks start 20. The check after the loop uses the count itself,
    // 40, which is where the next page would begin and which must not have been asked for yet.
    for (std::size_t start = 20; start < shown; start += 20)
        EXPECT_EQ(asked(start), 1u) << start << "\n" << log;
    EXPECT_EQ(asked(shown), 0u) << log;

    // Back at the top, a pull past the threshold refreshes: the first page replaces the forty.
    table.setContentOffset({ 0, 0 });
    // The finger moves 300 points down with the list at its top, so the movement opens the pull
    // view instead of scrolling rows.
    sim().dragAndHold({ 160, 120 }, { 160, 420 }, 0.5);
    waitForIdle();
    EXPECT_EQ(news->feed().items().size(), 20u);
    EXPECT_EQ(news->feed().items()[0], firstOfFirstPage);
    // A finished refresh has to fold the pull view and take back the top inset, or the list would
    // stay pushed down.
    EXPECT_EQ(news->pullView()->state(), PullView::StateNormal);
    EXPECT_EQ(table.contentInset().top, 0);
}

TEST_F(NewsScreensTest, RowsShowTheirPictureOrTheIconAndOpenTheReader)
{
    auto news = showNews();
    auto& table = *news->tableView();
    const auto& items = news->feed().items();
    // The first entry without a picture is sought because its cell has to fall back on the icon;
    // the server's data decides which row that is.
    auto noPicture
        = std::find_if(items.begin(), items.end(), [](const auto& e) { return e.textAt("photosPath").empty(); });
    ASSERT_NE(noPicture, items.end());
    int row = static_cast<int>(noPicture - items.begin());
    // The row is brought to the top without animation and laid out at once, so that its cell
    // exists when it is asked for.
    table.scrollToRowAtIndexPath({ 0, row }, kit::TableViewScrollPosition::Top, false);
    table.layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<NewsItemCell>(table.cellForRowAtIndexPath({ 0, row }));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->iconView()->image().name(), "Icon.png");
    EXPECT_EQ(cell->textLabel()->text(), noPicture->textAt("title"));
    EXPECT_EQ(cell->detailTextLabel()->text(), noPicture->textAt("summary"));
    double c = cell->contentView()->bounds().width();
    // The picture is centred in the 69-point row: (69 - 50) / 2 = 9.5 above and below. It ends at
    // 7 + 69 = 76, and a gap of 7 leads to the text at 83.
    EXPECT_EQ(cell->iconView()->frame(), (kit::Rect { 7, (69 - 50) / 2.0, 69, 50 }));
    // The title's height is read from the label, not fixed, and the summary follows 2 points below
    // it: a title 20 high would put the summary at 8 + 20 + 2 = 30.
    double titleHeight = cell->textLabel()->frame().height();
    EXPECT_EQ(cell->textLabel()->frame(), (kit::Rect { 83, 8, c - 83, titleHeight }));
    EXPECT_EQ(cell->detailTextLabel()->frame(), (kit::Rect { 83, 8 + titleHeight + 2, c - 83, 30 }));
    // Lies on the last point of the row, 68 to 69, and runs 20 points past the content view's
    // width.
    EXPECT_EQ(cell->seperatorLine()->frame(), (kit::Rect { 0, 68, c + 20, 1 }));

    // Unless row is 0, row 0 comes before the first entry without a picture and so has one. It may
    // have been scrolled away by now, which is why the cell is checked before use.
    int pictured = row == 0 ? 1 : 0;
    auto withPicture = std::dynamic_pointer_cast<NewsItemCell>(table.cellForRowAtIndexPath({ 0, pictured }));
    if (withPicture) {
        EXPECT_EQ(withPicture->iconView()->url(), items[static_cast<std::size_t>(pictured)].textAt("photosPath"));
    }

    // Kept as a copy, so the comparison with the article does not depend on the feed's list once
    // the reader is open.
    PlistValue opened = *noPicture;
    sim().tap(*cell);
    sim().settle();
    auto reader = std::dynamic_pointer_cast<NewsReader>(navigation().topViewController());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->title(), "资讯");
    EXPECT_TRUE(reader->hidesBottomBarWhenPushed());
    // The article view is made only when the detail has arrived, so everything after this line
    // relies on the wait.
    ASSERT_TRUE(waitFor([&] { return reader->itemView() != nullptr; }));
    auto article = reader->itemView();
    EXPECT_EQ(article->titleLabel()->text(), opened.textAt("title"));
    EXPECT_FALSE(article->html().empty());
    EXPECT_EQ(article->html(), reader->model().bodys());
    EXPECT_EQ(article->frame(), reader->view()->bounds());
    double b = article->headerView()->frame().height();
    // The header lies above the article inside the scroll view. With b at 120 it covers -120 to 0,
    // the inset makes that space reachable, and the offset of -120 starts the view at the header's
    // top.
    EXPECT_EQ(article->headerView()->frame(), (kit::Rect { 0, -b, 320, b }));
    EXPECT_EQ(article->scrollView()->contentInset().top, b);
    EXPECT_EQ(article->scrollView()->contentOffset().y, -b); // the article starts right under the header
    EXPECT_TRUE(findAll<kit::ProgressHUD>(*reader->view()).empty());
    EXPECT_TRUE(waitFor([&] { return article->indicator() == nullptr; }));
}

TEST_F(NewsScreensTest, WithTheServerGoneTheNextStartShowsTheLastFirstPageUnderTheOverlay)
{
    // Copied before the restart, as the screen and its feed belong to the run that ends there.
    PlistArray seen = showNews()->feed().items();
    restartWithTheServerGone();

    auto news = kit::make<NewsViewController>(*loader);
    show(news);
    EXPECT_EQ(news->feed().items(), seen); // before the refresh has answered
    EXPECT_EQ(news->tableView()->numberOfRowsInSection(0), 20);
    EXPECT_FALSE(news->headerNewsView()->isHidden());
    // The overlay shows that the refresh has failed. Only after that do the checks below tell that
    // the failure left the kept rows alone.
    ASSERT_TRUE(waitFor([&] { return overlayText(*news->view()).has_value(); }));
    EXPECT_FALSE(overlayText(*news->view())->empty());
    EXPECT_EQ(news->feed().items(), seen); // the failed refresh keeps them
    EXPECT_EQ(news->tableView()->numberOfRowsInSection(0), 20);
    EXPECT_EQ(news->pullView()->state(), PullView::StateNormal);
}

TEST_F(NewsScreensTest, WithTheServerGoneAnArticleReadBeforeOpensFromItsSavedCopy)
{
    // Opens a row as a reader would, by scrolling to it and tapping. The cast gives null when the
    // tap led to some other screen, so callers assert the result.
    auto openRow = [&](NewsViewController& news, int row) {
        auto& table = *news.tableView();
        table.scrollToRowAtIndexPath({ 0, row }, kit::TableViewScrollPosition::Top, false);
        table.layoutIfNeeded();
        sim().tap(*table.cellForRowAtIndexPath({ 0, row }));
        sim().settle();
        return std::dynamic_pointer_cast<NewsReader>(navigation().topViewController());
    };
    auto first = showNews();
    auto reader = openRow(*first, 0);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(waitFor([&] { return reader->itemView() != nullptr; }));
    // A copy that outlives the reader, to be compared with the saved article after the restart.
    const std::string body = reader->model().bodys();
    EXPECT_FALSE(reader->model().isSavedCopy());
    // Saving may still be going on when the article is already shown, and a restart before it ends
    // could find no copy to open.
    ArticleStore::shared().waitIdle();
    // The test lets go of the old reader, and further down of the old list, before the restart, so
    // that it does not keep screens of the ended run alive.
    reader.reset();
    navigation().popViewControllerAnimated(false);
    first.reset();
    restartWithTheServerGone();

    auto news = kit::make<NewsViewController>(*loader);
    show(news);
    settleFor(3); // the failed refresh's overlay comes and goes
    auto offline = openRow(*news, 0);
    ASSERT_TRUE(offline);
    ASSERT_TRUE(waitFor([&] { return offline->itemView() != nullptr; }));
    EXPECT_TRUE(offline->model().isSavedCopy());
    EXPECT_EQ(offline->itemView()->html(), body);
    EXPECT_EQ(offline->title(), std::string(NewsReader::screenTitle) + NewsReader::savedTitleSuffix);
    auto overlay = overlayText(*offline->view());
    ASSERT_TRUE(overlay);
    // Searched for as a part of the text, since the overlay may carry more than this note.
    EXPECT_NE(overlay->find(NewsReaderModel::savedCopyNote), std::string::npos) << *overlay;

    // An article never read has nothing kept: the reason alone, and no article.
    navigation().popViewControllerAnimated(false);
    settleFor(3);
    // Row 1 was not opened while the server was there, so no copy of it was saved, although its
    // entry is in the kept list.
    auto unread = openRow(*news, 1);
    ASSERT_TRUE(unread);
    ASSERT_TRUE(waitFor([&] { return overlayText(*unread->view()).has_value(); }));
    EXPECT_EQ(unread->itemView(), nullptr);
    EXPECT_FALSE(unread->model().isSavedCopy());
}

// Starts no server, so requests fail at once for want of an address. The tests here build their
// screens directly, because showNews() expects entries.
class OfflineNewsScreensTest : public NewsScreensTest {
protected:
    std::optional<std::vector<std::string>> serverArguments() const override { return std::nullopt; }
};

TEST_F(OfflineNewsScreensTest, AFailedRefreshFoldsThePullViewShowsTheReasonFor2SecondsAndKeepsItInTheEmptyList)
{
    auto news = kit::make<NewsViewController>(*loader);
    show(news);
    const std::string reason = "没有服务器地址，请先加入系统";
    ASSERT_TRUE(waitFor([&] { return kit::ViewQuery::findWithText(*news->view(), reason) != nullptr; }));
    EXPECT_TRUE(news->feed().items().empty());
    EXPECT_TRUE(news->headerNewsView()->isHidden());
    // No footer at all, as a failed refresh leaves the model untouched. A successful but empty
    // answer would have made one and hidden it.
    EXPECT_FALSE(news->loadMoreFootView());
    EXPECT_EQ(news->pullView()->state(), PullView::StateNormal);
    // Half a second beyond the 2 seconds the overlay stays.
    sim().advance(2.5);
    EXPECT_EQ(overlayText(*news->view()), std::nullopt);
    // The empty list still says why, and offers to ask again.
    EXPECT_FALSE(news->loadState()->isHidden());
    EXPECT_EQ(news->loadState()->messageLabel()->text(), reason);
    EXPECT_TRUE(kit::ViewQuery::isShown(*news->loadState()->retryButton()));
}

// Takes the place of the carousel's container and notes the index of each page it is told to open.
struct Opened {
    void openObject(int page) { pages.push_back(page); }
    std::vector<int> pages;
};

TEST_F(OfflineNewsScreensTest, TheCarouselShowsDotsOnlyForSeveralPagesAndOpensTheTappedOne)
{
    struct Case {
        PlistArray entries;
        bool dotsShown;
    };
    const std::vector<Case> cases = {
        { { entry("独一") }, false },
        { { entry("甲"), entry("乙"), entry("丙") }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries.size());
        // A new header and a new Opened for each case; the header is removed at the end of the
        // round, so the next tap lands on the next header and not on this one.
        auto header = kit::make<FocusHeaderImageNewsView>(kit::Rect { 0, 0, 320, 180 });
        _window->addSubview(header);
        auto opened = std::make_shared<Opened>();
        header->setContainer(opened);
        header->setNewsArray(c.entries);
        auto dots = header->scrollView()->pageCtrl();
        EXPECT_EQ(header->scrollView()->numberOfPages(), c.entries.size());
        EXPECT_EQ(dots->isShowingDots(), c.dotsShown);
        EXPECT_FALSE(dots->isUserInteractionEnabled());
        EXPECT_EQ(dots->frame().maxX(), 320 - 10); // aligned to the right

        auto page = std::dynamic_pointer_cast<kit::ImageView>(header->scrollView()->pageView(0));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->image().name(), "NewsHeader.png"); // no picture of its own
        // The caption is found by its text, and its superview is the band: 32 points high at the
        // foot of the 180-point page, so from 148 down.
        auto band = kit::ViewQuery::findWithText(*page, c.entries[0].textAt("title"));
        ASSERT_TRUE(band);
        EXPECT_EQ(band->superview()->frame(), (kit::Rect { 0, 180 - 32, 320, 32 }));
        // The dots sit above the caption band, never on its headline.
        EXPECT_LE(dots->convertPointToWindow({ 0, dots->bounds().height() }).y,
            band->superview()->convertPointToWindow({ 0, 0 }).y);
        // The point is above the caption band and on the first page. One entry of 0 also shows
        // that a single tap opens a page once.
        sim().tap({ 100, 60 });
        EXPECT_EQ(opened->pages, std::vector<int> { 0 });
        header->removeFromSuperview();
    }
}

TEST_F(OfflineNewsScreensTest, TheArticleHeaderPushesDownWithItsHeadlineAndEndsUnderRuleOrPicture)
{
    const std::string oneLine = "短标题";
    const std::string threeLines = "一个很长的标题要折成三行才能放得下第一行到此为止第二行还没有完这里才是第三行的开头";
    struct Case {
        double width;
        std::string title;
        std::string photo;
    };
    // The title's height moves everything below it, the photo decides what ends the header, and
    // the width of 768 is there because a picture stops growing at 320. Layout is checked at once,
    // without waiting for any picture to load.
    const std::vector<Case> cases = {
        { 320, oneLine, "" },
        { 320, threeLines, "" },
        { 320, threeLines, "http://127.0.0.1:1/lead.jpg" },
        { 768, oneLine, "http://127.0.0.1:1/lead.jpg" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + " " + std::to_string(c.width) + " " + c.photo);
        PlistDictionary item;
        item.set("title", PlistValue(c.title));
        item.set("publisher", PlistValue(std::string("信息技术部")));
        item.set("date", PlistValue(std::string("2013-05-06")));
        item.set("photosPath", PlistValue(c.photo));
        item.set("bodys", PlistValue(std::string("<p>正文</p>")));
        auto web = NewsItemWebView::create({ 0, 0, c.width, 400 }, item);

        auto font = web->titleLabel()->font();
        double lineHeight = kit::TextMeasurer::sizeOfText("一", font).height;
        double titleHeight = web->titleLabel()->frame().height();
        // The label's height divided by the height of one line, rounded, gives the number of
        // lines, so small fractions in the measuring do not matter.
        EXPECT_EQ(std::lround(titleHeight / lineHeight), c.title == threeLines ? 3 : 1);
        EXPECT_EQ(web->titleLabel()->frame(), (kit::Rect { 10, 10, c.width - 20, titleHeight }));
        // Each part starts where the one above ends. With a title 24 high the title covers 10 to
        // 34, the byline 34 to 64, and the rule begins at 64.
        EXPECT_EQ(web->bylineLabel()->frame(), (kit::Rect { 10, titleHeight + 10, c.width - 80, 30 }));
        EXPECT_EQ(web->bylineLabel()->text(), "信息技术部  2013-05-06");
        EXPECT_EQ(web->rule()->frame(), (kit::Rect { 10, titleHeight + 40, c.width - 20, 1 }));
        double b = web->headerView()->frame().height();
        if (c.photo.empty()) {
            EXPECT_EQ(web->picture(), nullptr);
            // Without a picture the header ends 10 points below the rule: for a title 24 high, 24
            // + 40 + 1 + 10 = 75.
            EXPECT_EQ(b, web->rule()->frame().maxY() + 10);
        } else {
            // A width of 320 gives a picture 300 wide at x 10; a width of 768 gives the full 320,
            // centred at (768 - 320) / 2 = 224. Its bottom edge ends the header, with no margin
            // added.
            double p = std::min(c.width - 20, 320.0);
            EXPECT_EQ(web->picture()->frame(), (kit::Rect { (c.width - p) / 2, titleHeight + 50, p, 160 }));
            EXPECT_EQ(b, web->picture()->frame().maxY());
        }
        EXPECT_EQ(web->scrollView()->contentInset().top, b);
        EXPECT_EQ(web->headerView()->frame().y(), -b);
        ASSERT_TRUE(web->indicator());
        // The body has not finished loading at this point, so the indicator is still there, in the
        // middle of the 400-point height.
        EXPECT_EQ(web->indicator()->center(), (kit::Point { c.width / 2, 200 }));
    }
    // The cases with a photo may have started fetches; they are waited for here so that none runs
    // on into a later test.
    ImageFetchPool::waitIdle();
}

TEST_F(OfflineNewsScreensTest, TheItemViewStacksBylineRuleAndBodyAndGrowsWithTheBody)
{
    NewsItem item;
    item.title = "标题";
    item.source = "人力资源部";
    item.pubDate = "2013-04-20 10:00";
    // 200 letters without a space cannot fit on one line of a 320-point view, so the text has to
    // break inside the word.
    item.description = std::string(200, 'x') + " 正文";
    NewsItemView view(item, { 0, 0, 320, 416 });
    EXPECT_EQ(view.fontSize(), 18);
    // The frames are read after this change, because the new size alters the text heights that the
    // stacking is built on.
    view.setFontSize(14);
    EXPECT_EQ(view.fontSize(), 14);
    EXPECT_EQ(view.authorLabel->font(), kit::Font::systemFont(14));
    kit::Rect title = view.titleLabel->frame();
    EXPECT_EQ(view.authorLabel->frame(), (kit::Rect { 10, title.height() + 10, 240, 30 }));
    EXPECT_EQ(view.authorLabel->text(), "人力资源部  2013-04-20 10:00");
    EXPECT_EQ(view.line->frame(), (kit::Rect { 10, title.height() + 40, 300, 1 }));
    kit::Rect body = view.contentLabel->frame();
    // The rule is at title height + 40 and 1 point thick, which leaves 9 points free above the
    // body.
    EXPECT_EQ(body.y(), title.height() + 50);
    EXPECT_GT(body.height(), 3 * kit::Font::systemFont(14).lineHeight()); // wrapped over several lines
    // The scrollable height follows the body, with 10 points below it, and not the 416-point
    // frame.
    EXPECT_EQ(view.contentSize(), (kit::Size { 320, body.maxY() + 10 }));
}

} // namespace
