/*
 * Checks how a pager loads page views lazily around the current page and lets go of the rest. A
 * recording source stands on the other side: the pager asks it for views and reports page changes
 * and drag events to it, and the tests read those records back. The current page is requested at
 * once and its neighbours 0.2 seconds later, so the tests move virtual time forward between steps.
 * At most three pages are held, the current one and one on each side.
 */
#include "WidgetTestSupport.h"

#include "Widgets/PredictScrollView.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

namespace veltrane {
namespace {

    // Records what the pager asks for and hands out plain views.
    class RecordingPageSource : public PredictScrollViewDelegate {
    public:
        std::shared_ptr<kit::View> viewForPage(PredictScrollView& pager, int page, kit::Rect frame) override
        {
            // The view being made is not in the pager's count yet, hence the + 1. Old pages must
            // be freed before a new one is requested: with three still loaded, this would record
            // 4.
            mostAlive = std::max(mostAlive, pager.loadedPageCount() + 1);
            asked.push_back(page);
            frames.push_back(frame);
            auto view = kit::make<kit::View>(frame);
            view->setTag(page);
            return view;
        }
        void scrollToPage(PredictScrollView&, int page) override { shown.push_back(page); }
        void scrollViewWillBeginDragging(PredictScrollView&) override { ++dragsBegun; }
        void scrollViewDidEndDecelerating(PredictScrollView&) override { ++decelerationsEnded; }

        std::vector<int> asked;
        std::vector<kit::Rect> frames;
        std::vector<int> shown;
        int dragsBegun = 0;
        int decelerationsEnded = 0;
        int mostAlive = 0;
    };

    class PredictScrollViewTest : public testsupport::VirtualWindowTest {
    protected:
        // Setting the number of pages requests no view, so the source's records stay empty until a
        // test calls setCurrentPage.
        std::shared_ptr<PredictScrollView> makePager(unsigned pages)
        {
            auto pager = kit::make<PredictScrollView>(kit::Rect { 0, 100, 320, 180 });
            window->addSubview(pager);
            pager->setDelegate2(source);
            pager->setNumberOfPages(pages);
            return pager;
        }
        // A leftward swipe across the pager's middle, held still before lifting so paging moves one page.
        void swipeLeft()
        {
            // y = 190 is the pager's middle, 100 + 180 / 2, and the finger travels 260 of the 330
            // points between pages.
            touchDown({ 300, 190 });
            finger->touchMove({ 40, 190 }, 0.3);
            advance(0.2);
            touchUp({ 40, 190 });
            settle();
        }

        std::shared_ptr<RecordingPageSource> source = std::make_shared<RecordingPageSource>();
    };

    TEST_F(PredictScrollViewTest, PadWidensTheViewAndPagesSitWhereTheFrameWas)
    {
        auto pager = makePager(3);
        // The pager adds 5 points on each side: 0 - 5 = -5 and 320 + 10 = 330.
        EXPECT_EQ(pager->frame(), (kit::Rect { -5, 100, 330, 180 }));
        pager->setCurrentPage(2);
        ASSERT_THAT(source->asked, testing::ElementsAre(2));
        // Page 2 begins at 2 * 330 = 660 and is inset by the 5 point pad, giving 665. On screen
        // that is -5 + 665 - 660 = 0, the x of the original frame.
        EXPECT_EQ(source->frames[0], (kit::Rect { 665, 0, 320, 180 }));
        EXPECT_EQ(pager->contentSize(), (kit::Size { 990, 180 }));
        EXPECT_EQ(pager->contentOffset().x, 660);
        // Page 2 shows exactly where the frame given at creation was.
        EXPECT_EQ(pager->pageView(2)->convertPointToWindow({ 0, 0 }), (kit::Point { 0, 100 }));
    }

    TEST_F(PredictScrollViewTest, NeighboursFollowAfterTheDelay)
    {
        auto pager = makePager(5);
        pager->setCurrentPage(0);
        EXPECT_THAT(source->asked, testing::ElementsAre(0));
        // 0.19 and then 0.01 more approach the 0.2 second delay from both sides: nothing just
        // before it, page 1 exactly on it.
        advance(0.19);
        EXPECT_THAT(source->asked, testing::ElementsAre(0));
        advance(0.01);
        EXPECT_THAT(source->asked, testing::ElementsAre(0, 1));

        swipeLeft();
        EXPECT_EQ(pager->currentPage(), 1);
        EXPECT_EQ(source->dragsBegun, 1);
        // Page changes are reported in the same way whether they come from setCurrentPage, as for
        // 0, or from a swipe, as for 1.
        EXPECT_THAT(source->shown, testing::ElementsAre(0, 1));
        // settle() ran past the delay: only page 2 was asked for, page 0 stays, page 3 never asked.
        EXPECT_THAT(source->asked, testing::ElementsAre(0, 1, 2));
        EXPECT_NE(pager->pageView(0), nullptr);
        EXPECT_EQ(pager->pageView(3), nullptr);
        EXPECT_EQ(pager->loadedPageCount(), 3);
    }

    TEST_F(PredictScrollViewTest, MovingOnFreesPagesOutsideTheWindow)
    {
        auto pager = makePager(6);
        pager->setCurrentPage(1);
        advance(0.2);
        EXPECT_EQ(pager->loadedPageCount(), 3);
        // Page 1 kept pages 0 to 2, while page 4 needs 3 to 5. The two ranges share nothing, so
        // all three old views go.
        pager->setCurrentPage(4);
        // Only the new current page exists until its neighbours' timer fires.
        EXPECT_EQ(pager->loadedPageCount(), 1);
        EXPECT_NE(pager->pageView(4), nullptr);
        advance(0.2);
        EXPECT_EQ(pager->loadedPageCount(), 3);
        EXPECT_NE(pager->pageView(3), nullptr);
        EXPECT_NE(pager->pageView(5), nullptr);
        EXPECT_EQ(pager->pageView(1), nullptr);
    }

    TEST_F(PredictScrollViewTest, OutOfRangeIndexesShowPageZero)
    {
        auto pager = makePager(3);
        pager->setCurrentPage(1);
        // With three pages the valid indexes are 0 to 2; 5 becomes 0 and is not clamped to the
        // last page.
        pager->setCurrentPage(5);
        EXPECT_EQ(pager->currentPage(), 0);
        EXPECT_EQ(pager->contentOffset().x, 0);

        // From 4 pages to 2 while page 3 is shown, then a refresh: page 0.
        auto shrinking = makePager(4);
        shrinking->setCurrentPage(3);
        advance(0.2);
        // A new page count removes the page views at once but leaves currentPage at 3, now past
        // the end. The index is brought back into range by the refresh.
        shrinking->setNumberOfPages(2);
        EXPECT_TRUE(shrinking->subviews().empty());
        EXPECT_EQ(shrinking->currentPage(), 3);
        shrinking->refreshCurrentPage();
        EXPECT_EQ(shrinking->currentPage(), 0);
        EXPECT_NE(shrinking->pageView(0), nullptr);
        EXPECT_EQ(shrinking->contentSize().width, 660);
    }

    TEST_F(PredictScrollViewTest, RefreshAsksTheSourceAgain)
    {
        auto pager = makePager(3);
        pager->setCurrentPage(1);
        advance(0.2);
        // Forget the requests made so far, so that the list shows just what the refresh causes.
        source->asked.clear();
        pager->refreshCurrentPage();
        EXPECT_THAT(source->asked, testing::ElementsAre(1));
        advance(0.2);
        // Page 1 is not requested a second time, and its two neighbours may come in either order.
        EXPECT_THAT(source->asked, testing::UnorderedElementsAre(1, 0, 2));
    }

    TEST_F(PredictScrollViewTest, ResizingKeepsTheCurrentPageInPlace)
    {
        auto pager = makePager(3);
        pager->setCurrentPage(2);
        advance(0.2);
        // This frame is already the widened one and must not be padded again: the page step stays
        // 330, so the offset stays 2 * 330 = 660. The new height has to reach the loaded neighbour
        // too.
        pager->setFrame({ -5, 0, 330, 240 });
        EXPECT_EQ(pager->currentPage(), 2);
        EXPECT_EQ(pager->contentOffset().x, 660);
        EXPECT_EQ(pager->pageView(2)->frame().height(), 240);
        EXPECT_EQ(pager->pageView(1)->frame().height(), 240);
        EXPECT_EQ(pager->contentSize(), (kit::Size { 990, 240 }));
    }

    TEST_F(PredictScrollViewTest, AFlickThroughManyPagesNeverHoldsMoreThanThree)
    {
        auto pager = makePager(12);
        pager->setCurrentPage(0);
        for (int swipe = 0; swipe < 11; ++swipe) {
            // Unlike swipeLeft, the finger lifts while still moving. The half second between
            // swipes outlasts the 0.2 second delay, so neighbours are loaded along the way and old
            // pages must keep being freed.
            touchDown({ 300, 190 });
            finger->touchMove({ 40, 190 }, 10.0 / 60);
            touchUp({ 40, 190 });
            advance(0.5);
        }
        EXPECT_EQ(pager->currentPage(), 11);
        // Page views only ever appear through the source, so the most alive is seen as each is made.
        EXPECT_LE(source->mostAlive, 3);
        // Page 11 is the last one, so it has a single neighbour, page 10.
        EXPECT_EQ(pager->loadedPageCount(), 2);
    }

    TEST_F(PredictScrollViewTest, AnOwnerTakingTheScrollDelegateKeepsThePaging)
    {
        struct Owner : kit::ScrollViewDelegate {
            void scrollViewDidScroll(kit::ScrollView&) override { ++scrolls; }
            void scrollViewDidEndDecelerating(kit::ScrollView&) override { ++settled; }
            int scrolls = 0;
            int settled = 0;
        };
        auto owner = std::make_shared<Owner>();
        auto pager = makePager(3);
        // setDelegate replaces the receiver of plain scroll events, while the page source was
        // given through setDelegate2. Paging must not depend on the first, and each side must hear
        // of the end of deceleration exactly once.
        pager->setDelegate(owner);
        pager->setCurrentPage(0);
        swipeLeft();
        EXPECT_EQ(pager->currentPage(), 1);
        EXPECT_THAT(source->shown, testing::ElementsAre(0, 1));
        EXPECT_EQ(source->dragsBegun, 1);
        EXPECT_EQ(source->decelerationsEnded, 1);
        EXPECT_GT(owner->scrolls, 0);
        EXPECT_EQ(owner->settled, 1);
    }

} // namespace
} // namespace veltrane
