/*
 * Drives a paged scroll view together with its row of dots inside a 320 by 180 header, then checks
 * the dot control on its own. The dots are a sibling of the pager and not a child, so they have to
 * be looked for in whichever view holds it. Control runs both ways: a page set on the pager must
 * reach the dots, and a tap on the dots must scroll the pager. Pages lie 330 points apart, the 320
 * point frame plus a 10 point gap.
 */
#include "BuildPaths.h"
#include "WidgetTestSupport.h"

#include "Widgets/PageControlScrollView.h"

#include <filesystem>

namespace veltrane {
namespace {

    class PlainPages : public PredictScrollViewDelegate {
    public:
        std::shared_ptr<kit::View> viewForPage(PredictScrollView&, int, kit::Rect frame) override
        {
            return kit::make<kit::View>(frame);
        }
        void scrollToPage(PredictScrollView&, int) override { }
    };

    class PageControlScrollViewTest : public testsupport::VirtualWindowTest {
    protected:
        void SetUp() override
        {
            // The base class sets up first, because the lines below already need its window.
            VirtualWindowTest::SetUp();
            header = kit::make<kit::View>(kit::Rect { 0, 0, 320, 180 });
            window->addSubview(header);
            pager = kit::make<PageControlScrollView>(kit::Rect { 0, 0, 320, 180 });
            pager->setDelegate2(pages);
            header->addSubview(pager);
        }
        std::shared_ptr<kit::View> header;
        std::shared_ptr<PageControlScrollView> pager;
        std::shared_ptr<PlainPages> pages = std::make_shared<PlainPages>();
    };

    TEST_F(PageControlScrollViewTest, DotsLiveInTheSuperviewAndFollowThePage)
    {
        auto dots = pager->pageCtrl();
        EXPECT_EQ(dots->superview(), header.get());
        // The dots take the bottom 20 points of the pager's area, so y is 180 - 20 = 160.
        EXPECT_EQ(dots->frame(), (kit::Rect { 0, 160, 320, 20 }));
        pager->setNumberOfPages(4);
        EXPECT_EQ(dots->numberOfPages(), 4);
        pager->setCurrentPage(2);
        EXPECT_EQ(dots->currentPage(), 2);

        // Moving the pager elsewhere takes the dots along.
        auto other = kit::make<kit::View>(kit::Rect { 0, 200, 320, 180 });
        window->addSubview(other);
        other->addSubview(pager);
        EXPECT_EQ(dots->superview(), other.get());
        EXPECT_TRUE(std::none_of(
            header->subviews().begin(), header->subviews().end(), [&](auto& view) { return view == dots; }));
    }

    TEST_F(PageControlScrollViewTest, ATapOnTheDotsTurnsThePage)
    {
        pager->setNumberOfPages(3);
        pager->setCurrentPage(0);
        // Right of the current dot: one page on.
        tap({ 250, 170 });
        // The tap at y = 170 falls in the dots' band, 160 to 180, which the pager covers as well,
        // so the dots have to receive the touch ahead of it.
        EXPECT_EQ(pager->currentPage(), 1);
        EXPECT_EQ(pager->contentOffset().x, 330);
    }

    TEST_F(PageControlScrollViewTest, SinglePageHidesTheDots)
    {
        pager->setNumberOfPages(1);
        EXPECT_TRUE(pager->pageCtrl()->isHidden());
        pager->setNumberOfPages(2);
        EXPECT_FALSE(pager->pageCtrl()->isHidden());
    }

    TEST_F(PageControlScrollViewTest, AlignDotsToRightPinsThemTenPointsFromTheEdge)
    {
        pager->setNumberOfPages(3);
        pager->alignDotsToRight();
        double width = kit::PageControl::sizeForNumberOfPages(3).width;
        EXPECT_EQ(pager->pageCtrl()->frame(), (kit::Rect { 320 - width - 10, 160, width, 20 }));
        // Only the header is resized here, yet the dots must move: 400 - width - 10 keeps the
        // right gap and 200 - 20 = 180 keeps them on the bottom edge.
        header->setFrame({ 0, 0, 400, 200 });
        EXPECT_EQ(pager->pageCtrl()->frame(), (kit::Rect { 400 - width - 10, 180, width, 20 }));
        // Only once: a control no longer at x = 0 is left alone.
        pager->alignDotsToRight();
        EXPECT_EQ(pager->pageCtrl()->frame().width(), width);
    }

    TEST(SuperPageControl, ColoursAndImagesPerState)
    {
        SuperPageControl dots(kit::Rect { 0, 0, 320, 20 });
        dots.setNumberOfPages(3);
        EXPECT_EQ(dots.pageIndicatorColor(), kit::Color::grayColor());
        EXPECT_EQ(dots.currentPageIndicatorColor(), kit::Color::whiteColor());
        // Passing no colour or image leaves the normal dots at their default gray.
        dots.setColorOrImageForStateNormal(std::nullopt);
        EXPECT_EQ(dots.pageIndicatorColor(), kit::Color::grayColor());

        std::string dotImage = std::string(VELTRANE_SOURCE_DIR) + "/Resources/CellArrow@2x.png";
        // Stop here if the picture is absent, so that a failure below is about the dots.
        ASSERT_TRUE(std::filesystem::exists(dotImage));
        // With an image for the highlighted state, the current dot's colour turns clear and an
        // image view is centred over it. That view exists for the current page alone: at index 1
        // first, then at index 2 with index 1 empty again.
        dots.setColorOrImageForStateHightlighted(SuperPageControl::ColorOrImage(dotImage));
        dots.setCurrentPage(1);
        EXPECT_EQ(dots.currentPageIndicatorColor(), kit::Color::clearColor());
        ASSERT_NE(dots.imageDot(1), nullptr);
        EXPECT_FALSE(dots.imageDot(1)->image().isEmpty());
        EXPECT_EQ(dots.imageDot(1)->center(), dots.rectForDot(1).center());
        EXPECT_EQ(dots.imageDot(0), nullptr);
        dots.setCurrentPage(2);
        EXPECT_EQ(dots.imageDot(1), nullptr);
        EXPECT_NE(dots.imageDot(2), nullptr);
    }

} // namespace
} // namespace veltrane
