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

// Animations in the platform's style: the changes made inside an animation block take effect in the
// model at once (code that reads them sees the new values), while each changed view keeps a
// presentation animation, sampled on the run loop's clock, that the renderer draws. Completion runs
// on the run loop once the animation has ended, unless every view it animated is gone.
class Animation {
public:
    using Completion = std::function<void(bool finished)>;

    static void animate(double duration, const std::function<void()>& changes, Completion completion = {});
    static void animate(
        const AnimationOptions& options, const std::function<void()>& changes, Completion completion = {});
    // A whole-view transition (push, flip) around `changes`; the renderer draws it from the record
    // left on the view.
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
    // Forgets every pending animation; tests call it between cases.
    static void reset();
};

} // namespace veltrane::kit
