/*
 * Checks how a touchable image view answers a finger: it shades itself while pressed, tells its
 * target on release, and can be switched to act on touch-down instead. The fixture puts one view
 * in a window, and the simulator sends touches through that window, so hit-testing is exercised
 * too. A small recorder stands in as the target and stores the sender of each call.
 */
#include "WidgetTestSupport.h"

#include "Widgets/TouchImageView.h"

namespace veltrane {
namespace {

    class TapCounter {
    public:
        void tapped(TouchImageView& view) { senders.push_back(&view); }
        std::vector<TouchImageView*> senders;
    };

    // The view covers x 20 to 120 and y 20 to 100, so { 50, 50 } is inside. No target is attached
    // here, because one test needs the view without it.
    class TouchImageViewTest : public testsupport::VirtualWindowTest {
    protected:
        void SetUp() override
        {
            VirtualWindowTest::SetUp();
            view = kit::make<TouchImageView>(kit::Rect { 20, 20, 100, 80 });
            window->addSubview(view);
        }
        std::shared_ptr<TouchImageView> view;
        std::shared_ptr<TapCounter> counter = std::make_shared<TapCounter>();
    };

    TEST_F(TouchImageViewTest, ShadeWhilePressedAndActionOnRelease)
    {
        view->addTarget(counter, &TapCounter::tapped);
        EXPECT_TRUE(view->overlay()->isHidden());
        touchDown({ 50, 50 });
        EXPECT_FALSE(view->overlay()->isHidden());
        // The shade has to be the last subview, or other subviews would come after it.
        EXPECT_EQ(view->subviews().back(), view->overlay());
        EXPECT_TRUE(counter->senders.empty());
        touchUp({ 50, 50 });
        EXPECT_TRUE(view->overlay()->isHidden());
        ASSERT_EQ(counter->senders.size(), 1u);
        EXPECT_EQ(counter->senders[0], view.get());
    }

    TEST_F(TouchImageViewTest, ReleaseOutsideSendsNothingAndEdgesCount)
    {
        view->addTarget(counter, &TapCounter::tapped);
        touchDown({ 50, 50 });
        // This release is beyond both far edges, 120 and 100. The shade must still go away
        // although no action is sent.
        touchUp({ 200, 300 });
        EXPECT_TRUE(view->overlay()->isHidden());
        EXPECT_TRUE(counter->senders.empty());
        // The far corner itself is inside.
        touchDown({ 50, 50 });
        // The corner is 20 + 100 and 20 + 80. A count of one also shows that the earlier outside
        // release added nothing.
        touchUp({ 120, 100 });
        EXPECT_EQ(counter->senders.size(), 1u);
    }

    TEST_F(TouchImageViewTest, DownModeFiresOnTouchDown)
    {
        view->addTarget(counter, &TapCounter::tapped);
        view->setDown(true);
        touchDown({ 50, 50 });
        EXPECT_EQ(counter->senders.size(), 1u);
        EXPECT_TRUE(view->overlay()->isHidden());
        // The count must stay at one, so the release does not fire a second time.
        touchUp({ 50, 50 });
        EXPECT_EQ(counter->senders.size(), 1u);
    }

    TEST_F(TouchImageViewTest, WithoutTargetTouchesPassThrough)
    {
        EXPECT_FALSE(view->isUserInteractionEnabled());
        tap({ 50, 50 });
        EXPECT_TRUE(view->overlay()->isHidden());
        // A target that is gone is not called.
        view->addTarget(counter, &TapCounter::tapped);
        // The counter's owning reference is dropped here. No expectation follows the tap, so the
        // test only asks that it completes.
        counter.reset();
        tap({ 50, 50 });
    }

} // namespace
} // namespace veltrane
