/*
 * Checks how an animated change splits into a model value, set at once, and a presentation value
 * that follows the clock. The tests start an animation or transition, move simulated time by hand
 * through sim(), then compare the presentation, the running-animation queries and the completion
 * calls. Since time stands still between those steps, halfway values can be compared almost
 * exactly. The enabled switch and the running-animation queries are static and so shared by all
 * views: a test that turns animations off has to turn them on again.
 */
#include "KitTestSupport.h"

#include "Kit/Animation.h"
#include "Kit/View.h"

using namespace veltrane;
using namespace veltrane::kit;

namespace {

class AnimationTest : public testsupport::KitTest { };

TEST_F(AnimationTest, ModelValuesChangeAtOnceWhileThePresentationMovesOnTheClock)
{
    auto view = make<View>(Rect { 0, 0, 100, 100 });
    _window->addSubview(view);
    bool finished = false;
    AnimationOptions linear;
    linear.duration = 0.4;
    linear.curve = AnimationCurve::Linear;
    Animation::animate(
        linear, [&] { view->setAlpha(0); }, [&](bool done) { finished = done; });
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 1);
    sim().advance(0.2);
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-9);
    EXPECT_FALSE(finished);
    sim().advance(0.2);
    EXPECT_TRUE(finished);
    EXPECT_EQ(view->presentationAlpha(), 0);
    EXPECT_FALSE(Animation::hasRunningAnimations());
}

// With auto-reverse, one count covers the way out and the way back: 2 s + 2 s = 4 s, so 50 counts
// last 200 s. The advances reach 1, 3, 199 and 200 s, and the completion may come only at the
// last.
TEST_F(AnimationTest, RepeatsWithAutoReverseRunTheWholeCount)
{
    auto view = make<View>(Rect { 0, 0, 10, 10 });
    AnimationOptions pulse;
    pulse.duration = 2;
    pulse.repeatCount = 50;
    pulse.autoreverses = true;
    pulse.curve = AnimationCurve::Linear;
    view->setAlpha(0);
    bool finished = false;
    Animation::animate(
        pulse, [&] { view->setAlpha(1); }, [&](bool) { finished = true; });
    sim().advance(1);
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-9);
    sim().advance(2);
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-9); // on its way back
    sim().advance(196);
    EXPECT_FALSE(finished);
    sim().advance(1);
    EXPECT_TRUE(finished);
}

// The blocks capture the local pointer by reference and so own nothing; the reset gives up the
// test's hold on the view. One second is well past the 0.3 s duration, so a completion that was
// merely late would be caught too.
TEST_F(AnimationTest, AGoneViewGetsNoCompletion)
{
    auto view = make<View>(Rect { 0, 0, 10, 10 });
    bool called = false;
    Animation::animate(
        0.3,
        [&] {
            view->setFrame({ 0, 0, 20, 20 });
        },
        [&](bool) { called = true; });
    view.reset();
    sim().advance(1);
    EXPECT_FALSE(called);
}

TEST_F(AnimationTest, AnimationsEndWithTheirViewAndRepeatsAreNotWaitedFor)
{
    auto pulsing = make<View>(Rect { 0, 0, 10, 10 });
    auto fading = make<View>(Rect { 0, 0, 10, 10 });
    _window->addSubview(pulsing);
    _window->addSubview(fading);
    AnimationOptions pulse;
    pulse.duration = 2;
    pulse.repeatCount = 50;
    pulse.autoreverses = true;
    std::vector<bool> completions;
    Animation::animate(
        pulse, [&] { pulsing->setAlpha(0.2); }, [&](bool finished) { completions.push_back(finished); });
    EXPECT_TRUE(Animation::hasRunningAnimations());
    EXPECT_FALSE(Animation::hasAnimationsThatEnd()); // only a repeat runs
    Animation::animate(0.3, [&] { fading->setAlpha(0); });
    EXPECT_TRUE(Animation::hasAnimationsThatEnd());
    sim().settle();
    // The fade lasts 0.3 s and the pulse 200 s, so a clock still below 1001 proves which one ended
    // the wait.
    EXPECT_LT(RunLoop::main().now() - 1000, 1); // settling waited for the fade, not the pulse

    // Leaving the window ends the pulse: the presentation is the model again and the completion
    // hears that it did not finish, once, on the next turn.
    pulsing->removeFromSuperview();
    EXPECT_FALSE(Animation::hasRunningAnimations());
    EXPECT_EQ(pulsing->presentationAlpha(), 0.2);
    EXPECT_TRUE(completions.empty());
    // The completion is not called from inside removeFromSuperview. Advancing by zero gives the
    // run loop its turn without moving time.
    sim().advance(0);
    EXPECT_EQ(completions, std::vector<bool> { false });
    // 200 s is the pulse's full length, so a second completion at its natural end would show up
    // here.
    sim().advance(200);
    EXPECT_EQ(completions.size(), 1u);

    // A destroyed view ends its group too, with nobody to tell.
    auto gone = make<View>(Rect { 0, 0, 10, 10 });
    _window->addSubview(gone);
    Animation::animate(
        pulse, [&] { gone->setAlpha(0.5); }, [&](bool finished) { completions.push_back(finished); });
    gone->removeFromSuperview();
    // Delivers the completion owed for the removal, so that clearing the list leaves it empty for
    // the next case.
    sim().advance(0);
    completions.clear();
    // This view never enters a window, so its destruction alone has to end the pulse.
    auto detached = make<View>(Rect { 0, 0, 10, 10 });
    Animation::animate(
        pulse, [&] { detached->setAlpha(0.5); }, [&](bool finished) { completions.push_back(finished); });
    detached.reset();
    EXPECT_FALSE(Animation::hasRunningAnimations());
    sim().advance(300);
    EXPECT_TRUE(completions.empty());
}

TEST_F(AnimationTest, ChangesWithoutAnimationOrWithAnimationsDisabledAreImmediate)
{
    auto view = make<View>(Rect { 0, 0, 10, 10 });
    // The inner call wins over the animation around it: the presentation is at 0.5 with no time
    // passed.
    Animation::animate(0.3, [&] { Animation::performWithoutAnimation([&] { view->setAlpha(0.5); }); });
    EXPECT_EQ(view->presentationAlpha(), 0.5);
    Animation::setAnimationsEnabled(false);
    Animation::animate(0.3, [&] { view->setAlpha(0.2); });
    EXPECT_EQ(view->presentationAlpha(), 0.2);
    Animation::setAnimationsEnabled(true);
    // A completion with nothing animated still arrives.
    bool called = false;
    Animation::animate(
        0.3, [] {}, [&](bool) { called = true; });
    sim().advance(0.3);
    EXPECT_TRUE(called);
}

} // namespace

namespace {

class TransitionTest : public veltrane::kit::testsupport::KitTest { };

// The block sets alpha to 1, the value a new view already has, so the record and the completion
// come from the transition itself and not from a changed property.
TEST_F(TransitionTest, ATransitionLeavesARecordForTheRendererAndCompletesOnTime)
{
    auto view = make<View>(Rect { 0, 0, 325, 50 });
    AnimationOptions options;
    options.duration = 2;
    options.curve = AnimationCurve::Linear;
    bool finished = false;
    Animation::transition(
        *view, Transition::FlipFromRight, options, [&] { view->setAlpha(1); }, [&](bool) { finished = true; });
    ASSERT_TRUE(view->transitionRecord());
    EXPECT_EQ(view->transitionRecord()->kind, Transition::FlipFromRight);
    EXPECT_TRUE(view->hasAnimations());
    sim().advance(2);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(view->hasAnimations());
}

} // namespace
