/*
 * Checks scrolling from touch to rest: dragging, rubber-banding at the ends, flings, paging,
 * animated offsets and the handover of touches between a list and its buttons. Simulated fingers
 * move on a virtual clock, so speed follows from distance and duration, and settle() lets motion
 * finish before a resting offset is read. A recording delegate keeps the order of callbacks and
 * the state seen inside them. The formulas are also tested alone, and the end shows a delegate
 * that holds a list open.
 */
#include "KitTestSupport.h"

#include "Kit/Button.h"
#include "Kit/ScrollPhysics.h"
#include "Kit/ScrollView.h"

#include <cmath>
#include <string>
#include <vector>

using namespace veltrane;
using namespace veltrane::kit;

namespace {

class RecordingScrollDelegate : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView& s) override { offsets.push_back(s.contentOffset().y); }
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override
    {
        // Sampled inside the callback, since offset and dragging state may change once it returns.
        // draggingAtRelease starts as true, so a callback that never comes fails the check for
        // false.
        events.push_back(decelerate ? "didEndDragging decelerate" : "didEndDragging");
        offsetAtRelease = s.contentOffset().y;
        draggingAtRelease = s.isDragging();
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("didEndScrollingAnimation"); }
    std::vector<double> offsets;
    std::vector<std::string> events;
    double offsetAtRelease = 0;
    bool draggingAtRelease = true;
};

class ScrollViewTest : public testsupport::KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        _scroll = make<ScrollView>(Rect { 0, 0, 320, 400 });
        // With a 400-point viewport the vertical offset can rest between 0 and 2000 - 400 = 1600.
        _scroll->setContentSize({ 320, 2000 });
        _delegate = std::make_shared<RecordingScrollDelegate>();
        _scroll->setDelegate(_delegate);
        _window->addSubview(_scroll);
    }
    std::shared_ptr<ScrollView> _scroll;
    std::shared_ptr<RecordingScrollDelegate> _delegate;
};

TEST_F(ScrollViewTest, PullingPastTheTopRubberBandsToNegativeOffsetsAndSpringsBack)
{
    sim().touchDown({ 160, 100 });
    for (int y = 110; y <= 300; y += 10) {
        sim().advance(1.0 / 60);
        sim().touchMove({ 160, double(y) });
    }
    // The drag starts where the finger first passed the slop (y = 120), 180 points above the end.
    double expected = -ScrollPhysics::rubberBand(180, 400);
    // Here 180 points of pull give (1 - 1 / (180 · 0.55 / 400 + 1)) · 400, about 79.4, so the
    // offset is near -79.4.
    EXPECT_NEAR(_scroll->contentOffset().y, expected, 1e-9);
    EXPECT_LT(_scroll->contentOffset().y, -60);
    EXPECT_TRUE(_scroll->isDragging());
    sim().advance(0.3); // rest before lifting: no fling
    sim().touchUp({ 160, 300 });
    EXPECT_FALSE(_delegate->draggingAtRelease);
    // The flag is set even though the finger had no speed, because the spring back to the edge
    // counts as deceleration.
    EXPECT_EQ(_delegate->events, (std::vector<std::string> { "willBeginDragging", "didEndDragging decelerate" }));
    sim().settle();
    EXPECT_DOUBLE_EQ(_scroll->contentOffset().y, 0);
    EXPECT_EQ(_delegate->events.back(), "didEndDecelerating");
}

TEST_F(ScrollViewTest, TheTopInsetMovesTheRestingEdge)
{
    // A top inset of 60 lowers the smallest resting offset from 0 to -60, where the spring back
    // now ends.
    _scroll->setContentInset({ 60, 0, 0, 0 });
    sim().dragAndHold({ 160, 100 }, { 160, 300 }, 0.3);
    sim().settle();
    EXPECT_DOUBLE_EQ(_scroll->contentOffset().y, -60);
}

TEST_F(ScrollViewTest, AFlingDeceleratesToTheClosedFormEnd)
{
    _scroll->setContentOffset({ 0, 800 });
    // 100 points in 0.1 s upwards: 1000 points per second into the content.
    sim().drag({ 160, 300 }, { 160, 200 }, 0.1);
    // The fling starts from the offset at release, not from 800 plus the finger's full path, as
    // the slop takes part of the drag.
    double release = _delegate->offsetAtRelease;
    EXPECT_EQ(_delegate->events[1], "didEndDragging decelerate");
    sim().settle();
    double expected = release + ScrollPhysics::decelerationPosition(0, 1000, ScrollPhysics::decelerationDuration(1000));
    EXPECT_NEAR(_scroll->contentOffset().y, expected, 1.0);
    // At 1000 points per second the glide covers nearly 499 points. From at most 900 it ends below
    // 1600, so the end of the content does not disturb the formula.
    EXPECT_GT(_scroll->contentOffset().y, release + 300);
    EXPECT_EQ(_delegate->events.back(), "didEndDecelerating");
}

TEST_F(ScrollViewTest, AFlingIntoTheEndBouncesAndRestsAtTheEnd)
{
    _scroll->setContentOffset({ 0, 1550 });
    // 100 points in 0.05 s is 2000 points per second, far more than the 50 points left before the
    // end at 1600.
    sim().drag({ 160, 300 }, { 160, 200 }, 0.05);
    sim().settle();
    EXPECT_DOUBLE_EQ(_scroll->contentOffset().y, 1600);
}

TEST_F(ScrollViewTest, WithoutBounceTheOffsetNeverLeavesTheRange)
{
    _scroll->setBounces(false);
    _scroll->setContentOffset({ 0, 30 });
    sim().dragAndHold({ 160, 100 }, { 160, 300 }, 0.2);
    // min_element on an empty list returns end(), which must not be dereferenced.
    ASSERT_FALSE(_delegate->offsets.empty());
    EXPECT_EQ(*std::min_element(_delegate->offsets.begin(), _delegate->offsets.end()), 0);
    sim().settle();
    EXPECT_DOUBLE_EQ(_scroll->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, PagingSettlesOnTheNeighbourPage)
{
    auto pager = make<ScrollView>(Rect { 0, 0, 320, 200 });
    pager->setContentSize({ 320 * 5, 200 });
    pager->setPagingEnabled(true);
    // Added after _scroll and lying over its top 200 points, so touches at y = 100 go to the
    // pager.
    _window->addSubview(pager);
    // A hard fling moves one page at most.
    sim().drag({ 300, 100 }, { 20, 100 }, 0.08);
    sim().settle();
    EXPECT_DOUBLE_EQ(pager->contentOffset().x, 320);
    // A slow, short drag that rests falls back.
    sim().dragAndHold({ 200, 100 }, { 120, 100 }, 0.3);
    sim().settle();
    EXPECT_DOUBLE_EQ(pager->contentOffset().x, 320);
    // A slow drag past half a page moves on.
    sim().dragAndHold({ 300, 100 }, { 100, 100 }, 0.4);
    sim().settle();
    EXPECT_DOUBLE_EQ(pager->contentOffset().x, 640);
}

TEST_F(ScrollViewTest, AnimatedOffsetEndsAtTheTargetAndReportsTheAnimationEnd)
{
    _scroll->setContentOffset({ 0, 500 }, Animated::Yes);
    // The offset does not jump to the target: it still reads 0 here and moves as the clock
    // advances.
    EXPECT_DOUBLE_EQ(_scroll->contentOffset().y, 0);
    sim().advance(0.15);
    EXPECT_GT(_scroll->contentOffset().y, 0);
    EXPECT_LT(_scroll->contentOffset().y, 500);
    sim().settle();
    EXPECT_DOUBLE_EQ(_scroll->contentOffset().y, 500);
    EXPECT_EQ(_delegate->events, (std::vector<std::string> { "didEndScrollingAnimation" }));
}

TEST_F(ScrollViewTest, ADragThatStartsOnAButtonCancelsTheButtonsTouch)
{
    auto button = make<Button>(ButtonType::Custom, Rect { 0, 50, 320, 100 });
    int ups = 0, cancels = 0;
    button->addAction([&](Control&) { ++ups; }, ControlEventTouchUpInside);
    button->addAction([&](Control&) { ++cancels; }, ControlEventTouchCancel);
    _scroll->addSubview(button);
    // The touch begins inside the button, which spans y = 50 to 150. Once the list takes the drag,
    // the button gets one cancel and no touch-up.
    sim().drag({ 160, 140 }, { 160, 60 }, 0.2);
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(cancels, 1);
    EXPECT_GT(_scroll->contentOffset().y, 50);
    // A tap still reaches it.
    sim().settle();
    // Brings the button back under y = 100. The list must have settled first, because a finger on
    // a moving list stops it.
    _scroll->setContentOffset({ 0, 0 });
    sim().tap({ 160, 100 });
    EXPECT_EQ(ups, 1);
}

TEST_F(ScrollViewTest, AFingerOnAMovingListStopsIt)
{
    _scroll->setContentOffset({ 0, 800 });
    sim().drag({ 160, 300 }, { 160, 200 }, 0.1);
    sim().advance(0.1);
    // Without motion at this point the rest of the test would prove nothing.
    ASSERT_TRUE(_scroll->isDecelerating());
    double where = _scroll->contentOffset().y;
    sim().touchDown({ 160, 200 });
    EXPECT_FALSE(_scroll->isDecelerating());
    sim().advance(0.5);
    sim().touchUp({ 160, 200 });
    sim().settle();
    // Touching, resting and lifting add no movement: the list stays where it was just before the
    // finger came down.
    EXPECT_DOUBLE_EQ(_scroll->contentOffset().y, where);
}

TEST(ScrollPhysicsTest, FormulasMatchTheirDefinitions)
{
    // Rubber band: (1 − 1/(x·0.55/d + 1))·d.
    EXPECT_NEAR(ScrollPhysics::rubberBand(100, 400), (1 - 1 / (100 * 0.55 / 400 + 1)) * 400, 1e-12);
    EXPECT_EQ(ScrollPhysics::rubberBand(0, 400), 0);
    // Deceleration per millisecond with r = 0.998.
    double r = 0.998, v = 2.0; // points per ms
    // The functions take points per second and seconds, the formula points per millisecond: 2000
    // becomes v = 2, and 0.5 s becomes 500 steps.
    EXPECT_NEAR(
        ScrollPhysics::decelerationPosition(10, 2000, 0.5), 10 + v * r * (1 - std::pow(r, 500)) / (1 - r), 1e-9);
    EXPECT_NEAR(ScrollPhysics::projectedEnd(0, 2000), v * r / (1 - r), 1e-9);
    double t = ScrollPhysics::timeToReach(0, 2000, 300);
    EXPECT_NEAR(ScrollPhysics::decelerationPosition(0, 2000, t), 300, 1e-6);
    // At this speed the glide ends at 2 · 0.998 / 0.002 = 998 points, so 5000 is out of reach and
    // the answer is negative.
    EXPECT_LT(ScrollPhysics::timeToReach(0, 2000, 5000), 0); // never gets there
    // Offset range with insets.
    auto range = ScrollPhysics::offsetRange(100, 400, 60, 0);
    EXPECT_EQ(range.min, -60);
    EXPECT_EQ(range.max, -60);
    range = ScrollPhysics::offsetRange(1000, 400, 60, 44);
    EXPECT_EQ(range.max, 644);
}

} // namespace

namespace {

// What a pull-to-refresh header does: hold the list open at −60 when let go past −65, fold later.
class HoldOpenDelegate : public ScrollViewDelegate {
public:
    void scrollViewDidEndDragging(ScrollView& s, bool) override
    {
        if (s.contentOffset().y <= -65) {
            Animation::animate(0.2, [&] {
                // The inset makes -60 a valid resting offset; without it the list would spring
                // back to 0.
                s.setContentInset({ 60, 0, 0, 0 });
                s.setContentOffset({ 0, -60 });
            });
        }
    }
};

class PullToRefreshTest : public testsupport::KitTest { };

TEST_F(PullToRefreshTest, AListHeldOpenByItsDelegateStaysOpenUntilFolded)
{
    auto list = make<ScrollView>(Rect { 0, 0, 320, 400 });
    list->setContentSize({ 320, 1000 });
    auto delegate = std::make_shared<HoldOpenDelegate>();
    list->setDelegate(delegate);
    _window->addSubview(list);
    sim().dragAndHold({ 160, 50 }, { 160, 400 }, 0.4);
    sim().settle();
    EXPECT_DOUBLE_EQ(list->contentOffset().y, -60);
    Animation::animate(0.3, [&] { list->setContentInset({}); });
    // Read without advancing the clock: the block runs at once, and removing the inset pulls the
    // offset to the new edge by itself.
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 0);
    // A short pull that does not pass the threshold springs back to the top.
    sim().dragAndHold({ 160, 50 }, { 160, 120 }, 0.3);
    sim().settle();
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 0);
}

} // namespace
