/*
 * Runs animation blocks and keeps track of which are still going. A block pushes its options and
 * group on two stacks while the caller's changes run, so that views can find them through
 * current() and noteAnimated(); then a run loop timer ends the group and calls its completion.
 * Groups whose views have gone or dropped out are pruned early. All of this shares one
 * process-wide state, which reset() puts back.
 */
#include "Kit/Animation.h"

#include "Kit/View.h"
#include "Platform/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace veltrane::kit {

struct Animation::Group {
    AnimationOptions options;
    Completion completion;
    std::vector<std::weak_ptr<View>> targets;
    // Tells a block that touched no view, which runs to its timer, from one whose views have all
    // been removed from targets.
    bool hadTargets = false;
    // A view still alive left (its window, or its animations were removed).
    bool droppedByLiveView = false;
    Timer timer;
};

namespace {

    struct AnimationState {
        std::vector<AnimationOptions> optionsStack;
        std::vector<std::shared_ptr<Animation::Group>> groupStack;
        std::vector<std::shared_ptr<Animation::Group>> running;
        // A count, not a flag, so that nested performWithoutAnimation() calls work.
        int suppressed = 0;
        bool enabled = true;
        Animation::SnapshotMaker snapshotMaker;
    };

    AnimationState& state()
    {
        static AnimationState s;
        return s;
    }

    double curveValue(AnimationCurve curve, double t)
    {
        switch (curve) {
        case AnimationCurve::Linear:
            return t;
        case AnimationCurve::EaseIn:
            return t * t;
        case AnimationCurve::EaseOut:
            return 1 - (1 - t) * (1 - t);
        // Both halves meet at 0.5; t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        case AnimationCurve::EaseInOut:
            return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        }
        return t;
    }

    void finishGroup(const std::shared_ptr<Animation::Group>& group)
    {
        // Removed before the completion runs, so a completion that asks whether animations are
        // running does not count its own group.
        auto& running = state().running;
        running.erase(std::remove(running.begin(), running.end(), group), running.end());
        // A group whose views are all gone has nobody left to tell.
        bool anyAlive = !group->hadTargets
            || std::any_of(group->targets.begin(), group->targets.end(), [](auto& t) { return !t.expired(); });
        if (anyAlive && group->completion)
            group->completion(true);
    }

    bool isRepeating(const Animation::Group& group)
    {
        // A finite count above 1 is repeating too; autoreverses alone is not.
        return group.options.repeatCount > 1;
    }

    // Ends the groups whose views are all gone or have dropped their animations. A completion due
    // to a view still alive runs on the next turn, not inside the caller.
    void pruneAbandonedGroups()
    {
        auto& running = state().running;
        for (auto it = running.begin(); it != running.end();) {
            auto& group = *it;
            std::erase_if(group->targets, [](const std::weak_ptr<View>& t) { return t.expired(); });
            if (!group->hadTargets || !group->targets.empty()) {
                ++it;
                continue;
            }
            // The group ends here, so its timer must not end it a second time.
            group->timer.cancel();
            if (group->completion && group->droppedByLiveView)
                RunLoop::main().post([completion = std::move(group->completion)] { completion(false); });
            it = running.erase(it);
        }
    }

    void runBlock(
        const AnimationOptions& options, const std::function<void()>& changes, Animation::Completion completion)
    {
        auto group = std::make_shared<Animation::Group>();
        group->options = options;
        group->completion = std::move(completion);
        auto& s = state();
        // Decided once, before the changes run, so that the pushes and pops stay matched even if
        // the changes switch animations off.
        bool animating = s.enabled && s.suppressed == 0 && options.totalDuration() > 0;
        if (animating) {
            s.optionsStack.push_back(options);
            s.groupStack.push_back(group);
        }
        if (changes)
            changes();
        if (animating) {
            s.optionsStack.pop_back();
            s.groupStack.pop_back();
        }
        // A block that does not animate still gets a group and a zero wait, so its completion also
        // comes through the run loop.
        double wait = animating ? options.delay + options.totalDuration() : 0;
        // Added after the changes have run, so groups of nested blocks come earlier in the list;
        // transition() relies on its own being last.
        s.running.push_back(group);
        // The group owns the timer, so the callback holds the group only weakly; once the group is
        // released, a late callback does nothing.
        std::weak_ptr<Animation::Group> weak = group;
        group->timer = RunLoop::main().schedule(wait, [weak] {
            if (auto g = weak.lock())
                finishGroup(g);
        });
    }

} // namespace

double AnimationOptions::totalDuration() const
{
    // A duration of 0.2 repeated 3 times with reversal lasts 0.2 * 3 * 2 = 1.2 seconds. A negative
    // duration counts as 0.
    double repeats = std::max(1.0, repeatCount);
    return std::max(0.0, duration) * repeats * (autoreverses ? 2 : 1);
}

double AnimationOptions::progressAt(double elapsed) const
{
    // Must come before the fmod below, which would give 0 at the exact end and send a one-way
    // animation back to its start. A reversing one does end at 0.
    if (duration <= 0 || elapsed >= totalDuration())
        return autoreverses ? 0 : 1;
    if (elapsed <= 0)
        return 0;
    double cycle = autoreverses ? 2 * duration : duration;
    // With duration 0.2, reversal and 3 repeats, elapsed 0.75 leaves 0.35 of a 0.4 cycle: t is
    // 1.75, folded back to 0.25 before the curve.
    double within = std::fmod(elapsed, cycle);
    double t = within / duration;
    if (autoreverses && t > 1)
        t = 2 - t;
    return curveValue(curve, std::clamp(t, 0.0, 1.0));
}

void Animation::animate(double duration, const std::function<void()>& changes, Completion completion)
{
    AnimationOptions options;
    options.duration = duration;
    runBlock(options, changes, std::move(completion));
}

void Animation::animate(const AnimationOptions& options, const std::function<void()>& changes, Completion completion)
{
    runBlock(options, changes, std::move(completion));
}

void Animation::transition(View& view, Transition kind, const AnimationOptions& options,
    const std::function<void()>& changes, Completion completion)
{
    // The same test as in runBlock(). The record is made first because the snapshot has to show
    // the view before the changes.
    if (areAnimationsEnabled() && state().suppressed == 0 && options.totalDuration() > 0) {
        auto& maker = state().snapshotMaker;
        view.setTransitionRecord(View::TransitionRecord {
            kind, options, RunLoop::main().now() + options.delay, maker ? maker(view) : nullptr });
    }
    // As in an animation block, the changes made inside also animate on their own (a view's alpha
    // can pulse while it flips).
    runBlock(options, changes, std::move(completion));
    if (!state().running.empty()) {
        // The view joins the group even if the changes animated nothing on it, so the completion
        // depends on its lifetime.
        auto& group = state().running.back();
        group->targets.push_back(view.weak_from_this());
        group->hadTargets = true;
    }
}

void Animation::performWithoutAnimation(const std::function<void()>& changes)
{
    ++state().suppressed;
    if (changes)
        changes();
    --state().suppressed;
}

void Animation::setAnimationsEnabled(bool enabled)
{
    state().enabled = enabled;
}

bool Animation::areAnimationsEnabled()
{
    return state().enabled;
}

const AnimationOptions* Animation::current()
{
    // The pointer refers into the options stack: use it at once, as starting or ending another
    // block can invalidate it.
    auto& s = state();
    if (s.optionsStack.empty() || s.suppressed > 0 || !s.enabled)
        return nullptr;
    return &s.optionsStack.back();
}

std::shared_ptr<Animation::Group> Animation::currentGroup()
{
    auto& s = state();
    return s.groupStack.empty() ? nullptr : s.groupStack.back();
}

void Animation::noteAnimated(View& view)
{
    auto group = currentGroup();
    if (!group)
        return;
    // A view no shared_ptr owns has no weak pointer to track; adding it would make the group look
    // abandoned. The same view may be added more than once.
    auto weak = view.weak_from_this();
    if (weak.expired())
        return;
    group->targets.push_back(weak);
    group->hadTargets = true;
}

bool Animation::hasRunningAnimations()
{
    // Asking also prunes, so this can end groups and post their completions.
    pruneAbandonedGroups();
    return !state().running.empty();
}

bool Animation::hasAnimationsThatEnd()
{
    pruneAbandonedGroups();
    const auto& running = state().running;
    return std::any_of(running.begin(), running.end(), [](const auto& group) { return !isRepeating(*group); });
}

void Animation::viewDroppedAnimations(View& view)
{
    bool dropped = false;
    for (auto& group : state().running) {
        auto before = group->targets.size();
        std::erase_if(group->targets, [&](const std::weak_ptr<View>& t) {
            auto strong = t.lock();
            return !strong || strong.get() == &view;
        });
        if (group->targets.size() != before) {
            group->droppedByLiveView = true;
            dropped = true;
        }
    }
    // Pruning waits until the loop is over because it erases from the list being walked. A group
    // with another live view goes on.
    if (dropped)
        pruneAbandonedGroups();
}

void Animation::setTransitionSnapshotMaker(SnapshotMaker maker)
{
    state().snapshotMaker = std::move(maker);
}

void Animation::reset()
{
    auto& s = state();
    // Releasing the groups drops their completions without calling them.
    s.running.clear();
    s.optionsStack.clear();
    s.groupStack.clear();
    s.suppressed = 0;
    s.enabled = true;
    // The snapshot maker stays: the renderer installs it once per process.
}

} // namespace veltrane::kit
