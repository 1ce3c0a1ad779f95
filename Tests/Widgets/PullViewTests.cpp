/*
 * Checks a pull-to-refresh header above a scrolling list and a loading footer below one. The
 * header does not watch the list by itself: the list's delegate passes scroll and drag-end events
 * on, and the header answers whether letting go should refresh. Its state goes from 1 at rest to 2
 * once pulled past 65 points, and to 3 while loading. The owner has to call beginLoading and
 * finishLoading itself. The footer folds to nothing when disabled and has to remember the frame it
 * returns to.
 */
#include "WidgetTestSupport.h"

#include "Kit/Simulator.h"
#include "Kit/TableView.h"
#include "Widgets/LoadingMoreFooterView.h"
#include "Widgets/PullView.h"

#include <numbers>

namespace veltrane {
namespace {

    // The owner's side of the protocol, as the news list wires it.
    class ListOwner : public kit::ScrollViewDelegate, public PullViewDelegate {
    public:
        // The header works out its state from the list's offset, so every scroll event has to be
        // passed on.
        void scrollViewDidScroll(kit::ScrollView&) override { pull->didScroll(); }
        void scrollViewDidEndDragging(kit::ScrollView&, bool) override
        {
            // endDragging answers whether the pull was far enough. It does not start loading; here
            // the answer is just counted, and tests call beginLoading themselves.
            if (pull->endDragging())
                ++refreshes;
        }
        std::optional<std::string> textForStamp(PullView&, int state) override
        {
            // State 0 gets the message for a failed load; other states get an empty stamp.
            return state == 0 ? "载入数据失败，请检查网络可用。" : "";
        }

        std::shared_ptr<PullView> pull;
        int refreshes = 0;
    };

    class PullViewTest : public testsupport::VirtualWindowTest {
    protected:
        void SetUp() override
        {
            VirtualWindowTest::SetUp();
            list = kit::make<kit::ScrollView>(kit::Rect { 0, 0, 320, 400 });
            list->setContentSize({ 320, 1000 });
            window->addSubview(list);
            // The header is as tall as the list and ends at y = 0, right above the content, so it
            // comes into sight only when the offset goes negative.
            owner->pull
                = kit::make<PullView>(kit::Rect { 0, -400, 320, 400 }, std::nullopt, 0, kit::Color::blackColor());
            list->addSubview(owner->pull);
            owner->pull->setDelegate(owner);
            // The list gets its delegate last, since scrollViewDidScroll uses owner->pull, which
            // is null until it is assigned above.
            list->setDelegate(owner);
        }
        PullView& pull() { return *owner->pull; }
        // A finger pulling the list down by `distance` points on screen, still down.
        void pullDownAndHold(double distance)
        {
            touchDown({ 160, 100 });
            finger->touchMove({ 160, 100 + distance }, 0.4);
        }

        std::shared_ptr<kit::ScrollView> list;
        std::shared_ptr<ListOwner> owner = std::make_shared<ListOwner>();
    };

    TEST_F(PullViewTest, LayoutAndFirstState)
    {
        EXPECT_EQ(pull().state(), 1);
        EXPECT_EQ(pull().stateLabel()->text(), "下拉可以更新…");
        // Positions are measured from the header's bottom edge at 400: the state label starts 48
        // points above it, the stamp 30, the arrow 65 and the spinner 40.
        EXPECT_EQ(pull().stateLabel()->frame(), (kit::Rect { 0, 352, 320, 20 }));
        EXPECT_EQ(pull().stampLabel()->frame(), (kit::Rect { 0, 370, 320, 20 }));
        EXPECT_EQ(pull().stateLabel()->textColor(), kit::Color::rgb255(87, 108, 137));
        EXPECT_EQ(pull().arrowImage()->frame(), (kit::Rect { 25, 335, 30, 55 }));
        EXPECT_FALSE(pull().arrowImage()->image().isEmpty());
        EXPECT_EQ(pull().activityView()->frame(), (kit::Rect { 25, 360, 20, 20 }));
        EXPECT_FALSE(pull().activityView()->isAnimating());
    }

    TEST_F(PullViewTest, ExactlyAtTheThresholdRefreshesWithoutTurningTheArrow)
    {
        // A short real drag comes first so that the list counts as dragging while the offset is
        // then set by hand.
        touchDown({ 160, 100 });
        finger->touchMove({ 160, 130 }, 0.1);
        ASSERT_TRUE(list->isDragging());
        // The rubber band never lands on a round number: place the offset as a drag would.
        list->setContentOffset({ 0, -65 });
        EXPECT_EQ(pull().state(), 1);
        EXPECT_TRUE(pull().arrowImage()->transform().isIdentity());
        // The two limits differ at exactly -65: letting go there already refreshes, but state 2
        // and its text need more, as at -65.5.
        EXPECT_TRUE(pull().endDragging());
        list->setContentOffset({ 0, -65.5 });
        EXPECT_EQ(pull().state(), 2);
        EXPECT_EQ(pull().stateLabel()->text(), "松开立即更新…");
    }

    TEST_F(PullViewTest, PullingBeyondAndLettingGoRefreshes)
    {
        pullDownAndHold(300);
        EXPECT_LT(list->contentOffset().y, -65);
        EXPECT_EQ(pull().state(), 2);
        // Half a turn makes the arrow point the other way while letting go would refresh.
        EXPECT_EQ(pull().arrowImage()->transform(), kit::AffineTransform::rotation(std::numbers::pi));
        touchUp({ 160, 400 });
        EXPECT_EQ(owner->refreshes, 1);
    }

    TEST_F(PullViewTest, PushedBackToThirtyDoesNotRefreshAndTheArrowTurnsBack)
    {
        pullDownAndHold(300);
        ASSERT_EQ(pull().state(), 2);
        // Back to the finger position that shows an offset of about −30 (the drag began once the finger
        // had moved past the slop, at 112.5; the rubber band needs 59 points of travel for 30).
        finger->touchMove({ 160, 171.5 }, 0.3);
        EXPECT_GT(list->contentOffset().y, -35);
        EXPECT_LT(list->contentOffset().y, -25);
        EXPECT_EQ(pull().state(), 1);
        EXPECT_EQ(pull().stateLabel()->text(), "下拉可以更新…");
        EXPECT_TRUE(pull().arrowImage()->transform().isIdentity());
        // The transform reads as identity at once, while the turn is still being animated; the 0.3
        // seconds below give it time to run.
        EXPECT_TRUE(pull().arrowImage()->hasAnimations());
        advance(0.3);
        touchUp({ 160, 171.5 });
        EXPECT_EQ(owner->refreshes, 0);
    }

    TEST_F(PullViewTest, LoadingInsetShrinksWhenScrolledUpAndCapsAtSixty)
    {
        pullDownAndHold(300);
        touchUp({ 160, 400 });
        // The owner merely counted the refresh, so loading is started here. The list is then held
        // open by a 60 point inset, with the offset at -60 to match.
        pull().beginLoading();
        EXPECT_EQ(pull().state(), 3);
        EXPECT_EQ(pull().stateLabel()->text(), "加载中…");
        EXPECT_TRUE(pull().activityView()->isAnimating());
        EXPECT_TRUE(pull().arrowImage()->isHidden());
        EXPECT_EQ(list->contentInset().top, 60);
        EXPECT_EQ(list->contentOffset().y, -60);
        settle();

        // Scrolling the list up while loading shrinks the inset with the offset…
        touchDown({ 160, 300 });
        finger->touchMove({ 160, 270 }, 0.2);
        EXPECT_GT(list->contentOffset().y, -60);
        // While loading, the top inset follows the negated offset, kept between 0 and 60: an
        // offset of -40 gives 40, one of 20 gives 0 and one of -90 gives 60.
        EXPECT_DOUBLE_EQ(list->contentInset().top, -list->contentOffset().y);
        finger->touchMove({ 160, 100 }, 0.2);
        EXPECT_EQ(list->contentInset().top, 0);
        // …and pulling further than 60 keeps it at 60.
        finger->touchMove({ 160, 450 }, 0.3);
        EXPECT_LT(list->contentOffset().y, -60);
        EXPECT_EQ(list->contentInset().top, 60);
        touchUp({ 160, 450 });
        // Letting go beyond the threshold during loading must not ask for another refresh, so the
        // count stays at 1.
        EXPECT_EQ(owner->refreshes, 1);
    }

    TEST_F(PullViewTest, FinishingAfterAnErrorFoldsBack)
    {
        pullDownAndHold(300);
        touchUp({ 160, 400 });
        pull().beginLoading();
        settle();
        pull().finishLoading();
        EXPECT_EQ(pull().state(), 1);
        EXPECT_EQ(pull().stateLabel()->text(), "下拉可以更新…");
        EXPECT_FALSE(pull().activityView()->isAnimating());
        EXPECT_FALSE(pull().arrowImage()->isHidden());
        // The inset is dropped at once, but the list needs time to scroll back, so the offset is
        // checked after settle().
        EXPECT_EQ(list->contentInset(), kit::EdgeInsets {});
        settle();
        EXPECT_EQ(list->contentOffset().y, 0);
        EXPECT_EQ(pull().stampLabel()->text(), "");
    }

    TEST(LoadingMoreFooterView, DisabledCollapsesAndEnabledRegainsItsHeight)
    {
        auto footer = kit::make<LoadingMoreFooterView>(kit::Rect { 0, 0, 320, 44 });
        // Disabling zeroes the whole frame and keeps the old one in savedFrame. The label is laid
        // out from the saved size, as the collapsed one would leave it no room.
        footer->setEnabled(false);
        EXPECT_EQ(footer->frame(), kit::Rect {});
        EXPECT_EQ(footer->savedFrame(), (kit::Rect { 0, 0, 320, 44 }));
        EXPECT_FALSE(footer->textLabel()->isHidden());
        EXPECT_EQ(footer->textLabel()->text(), "没有更多了");
        EXPECT_EQ(footer->textLabel()->frame(), (kit::Rect { 0, 0, 320, 44 }));
        EXPECT_FALSE(footer->activityView()->isAnimating());

        footer->setEnabled(true);
        EXPECT_EQ(footer->frame(), (kit::Rect { 0, 0, 320, 44 }));
        EXPECT_TRUE(footer->textLabel()->isHidden());
        EXPECT_TRUE(footer->activityView()->isAnimating());
        // The spinner sits in the middle of the restored frame: 320 / 2 = 160 and 44 / 2 = 22.
        EXPECT_EQ(footer->activityView()->center(), (kit::Point { 160, 22 }));

        // A new frame given while enabled is the one to come back to.
        footer->setFrame({ 0, 500, 320, 44 });
        footer->setEnabled(false);
        footer->setEnabled(true);
        EXPECT_EQ(footer->frame(), (kit::Rect { 0, 500, 320, 44 }));
    }

    // Inside a table, as the news list uses it: the table lays the collapsed footer out at height 0,
    // and paging that starts again after a refresh must still show the spinner under the rows.
    using FooterInTableTest = testsupport::VirtualWindowTest;
    TEST_F(FooterInTableTest, ACollapsedFooterLaidOutByItsTableComesBackAtFullHeight)
    {
        auto table = kit::make<kit::TableView>(kit::Rect { 0, 0, 320, 400 }, kit::TableViewStyle::Plain);
        window->addSubview(table);
        auto footer = kit::make<LoadingMoreFooterView>(kit::Rect { 0, 0, 320, 44 });
        table->setTableFooterView(footer);
        // Two rounds are needed: if the table's layout of the collapsed footer replaced the saved
        // frame, enabling it again would give height 0 and not 44.
        for (bool enabled : { false, true, false, true }) {
            SCOPED_TRACE(enabled);
            footer->setEnabled(enabled);
            table->updateGeometry();
            table->layoutIfNeeded();
            EXPECT_EQ(footer->frame().height(), enabled ? 44 : 0);
            // The width is pinned to 320 only while enabled; when collapsed, whatever width the
            // table gives is accepted.
            EXPECT_EQ(footer->frame().width(), enabled ? 320 : footer->frame().width());
            // The table has no rows here, so its content is exactly as tall as the footer.
            EXPECT_EQ(table->contentSize().height, enabled ? 44 : 0);
            EXPECT_EQ(footer->activityView()->isAnimating(), enabled);
        }
    }

} // namespace
} // namespace veltrane
