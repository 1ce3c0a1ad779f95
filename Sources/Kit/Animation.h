#pragma once

#include <functional>
#include <memory>
#include <string>

namespace veltrane::kit {

class View;

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };
enum class Transition { None, PushFromLeft, PushFromRight, FlipFromLeft, FlipFromRight, CurlUp, CurlDown, Fade };

struct AnimationOptions {
    double duration = 0.2;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    double repeatCount = 0; // 0 and 1 both mean once
    bool autoreverses = false;
    std::string name;

    // How long the whole animation runs, repeats and reversals included.
    double totalDuration() const;
    // Progress 0…1 of the animated value `elapsed` seconds after its start (after the delay).
    double progressAt(double elapsed) const;
};

// What a view showed when a transition began. Kit draws nothing itself: the renderer installs a maker
// (Animation::setTransitionSnapshotMaker) and reads the picture back from the view's record.
struct TransitionSnapshot {
    virtual ~TransitionSnapshot() = default;
};

// Animations in the platform's style: the changes made inside an animation block take effect in the
// model at once (code that reads them sees the new values), while each changed view keeps a
// presentation animation, sampled on the run loop's clock, that the renderer draws. Completion runs
// on the run loop once the animation has ended, unless every view it animated is gone. Animations
// belong to their views: a view that leaves its window or is destroyed drops them, and a group left
// with none of its views ends there (its completion, for views still alive, says not finished).
class Animation {
public:
    using Completion = std::function<void(bool finished)>;

    static void animate(double duration, const std::function<void()>& changes, Completion completion = {});
    static void animate(
        const AnimationOptions& options, const std::function<void()>& changes, Completion completion = {});
    // A whole-view transition (push, flip, curl, fade) around `changes`; the renderer draws the
    // picture from before the changes leaving and the view's new content arriving. The changes made
    // inside animate too, as in `animate`.
    static void transition(View& view, Transition kind, const AnimationOptions& options,
        const std::function<void()>& changes, Completion completion = {});
    // Changes made here never animate, even inside an animation block.
    static void performWithoutAnimation(const std::function<void()>& changes);

    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    // The options of the innermost running animation block, or nothing outside blocks.
    static const AnimationOptions* current();
    // Views register the groups they take part in; see View::recordAnimation.
    struct Group;
    static std::shared_ptr<Group> currentGroup();
    static void noteAnimated(View& view);

    // Whether any animation is still running (the renderer keeps drawing while it is).
    static bool hasRunningAnimations();
    // Whether an animation that ends by itself is running: repeating ones (a pulse) are left out, so
    // that waiting for quiet (`until-idle`, settling a test) never waits for them.
    static bool hasAnimationsThatEnd();
    // A view dropped its animations: the groups it was in end when none of their views is left.
    static void viewDroppedAnimations(View& view);

    using SnapshotMaker = std::function<std::shared_ptr<TransitionSnapshot>(const View&)>;
    static void setTransitionSnapshotMaker(SnapshotMaker maker);
    // Forgets every pending animation; tests call it between cases.
    static void reset();
};

} // namespace veltrane::kit
