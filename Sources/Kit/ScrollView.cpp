/*
 * Scrolls content by moving the bounds origin, either with a finger or with a timed motion. A drag
 * runs through beginDragging, continueDragging and endDragging, which picks a motion for each axis
 * from the release speed. A repeating ticker then calls tick, which steps both axes from the run
 * loop's clock until they rest, and finishMotion reports the end. _motion and _ticker belong
 * together, and a kind of None means that nothing is running. Delegate calls can change the
 * offset, the insets or the motion, so state is settled before them or checked again after them.
 */
#include "Kit/ScrollView.h"

#include "Platform/RunLoop.h"

#include <cmath>

namespace veltrane::kit {

using ScrollPhysics::Range;

ScrollView::ScrollView()
{
    setClipsToBounds(true);
}

ScrollView::ScrollView(Rect frame)
    : View(frame)
{
    setClipsToBounds(true);
}

ScrollView::~ScrollView() = default;

Range ScrollView::horizontalRange() const
{
    return ScrollPhysics::offsetRange(_contentSize.width, frame().width(), _contentInset.left, _contentInset.right);
}

Range ScrollView::verticalRange() const
{
    return ScrollPhysics::offsetRange(_contentSize.height, frame().height(), _contentInset.top, _contentInset.bottom);
}

void ScrollView::setContentSize(Size size)
{
    if (size == _contentSize)
        return;
    _contentSize = size;
    // A running fling or spring was aimed at the old range and has to be restarted against the new
    // one.
    retargetMotion();
    setNeedsLayout();
}

void ScrollView::setContentInset(EdgeInsets inset)
{
    if (inset == _contentInset)
        return;
    _contentInset = inset;
    // During a drag the offset is left alone; the next continueDragging reads the new range
    // itself.
    if (_dragging)
        return;
    if (isMoving()) {
        retargetMotion();
        return;
    }
    // Like the platform: a resting offset that the new insets leave outside the range moves back in.
    Point offset = contentOffset();
    Point clamped { horizontalRange().clamp(offset.x), verticalRange().clamp(offset.y) };
    if (clamped != offset)
        setBounds({ clamped, bounds().size });
}

void ScrollView::setContentOffset(Point offset, Animated animated)
{
    if (animated == Animated::Yes && (offset != contentOffset())) {
        double now = RunLoop::main().now();
        double duration = ScrollPhysics::tuning().animatedScrollDuration;
        _motion = {};
        // The target is not clamped, and Ease ignores the range when stepped, so the offset ends
        // exactly where the caller asked, even past an edge.
        _motion.x = { AxisKind::Ease, now, contentOffset().x, 0, offset.x, duration };
        _motion.y = { AxisKind::Ease, now, contentOffset().y, 0, offset.y, duration };
        startMotion(MotionKind::Animating);
        return;
    }
    if (_dragging) {
        // Keep the finger's drag relative to the new place.
        _dragStartOffset.x += offset.x - contentOffset().x;
        _dragStartOffset.y += offset.y - contentOffset().y;
    } else if (isMoving()) {
        // Ends the running motion without the end callbacks that finishMotion would send.
        _motion = {};
        _ticker.cancel();
    }
    setBounds({ offset, bounds().size });
}

void ScrollView::boundsOriginDidChange(Point)
{
    setNeedsLayout();
    // didScroll or the delegate may release the last outside reference to this view, so it is held
    // until both have returned.
    auto keepAlive = weak_from_this().lock();
    didScroll();
    if (auto d = lockedDelegate())
        d->scrollViewDidScroll(*this);
}

void ScrollView::boundsSizeDidChange(Size)
{
    retargetMotion();
}

void ScrollView::didMoveToWindow()
{
    if (!window())
        stopMotion();
}

bool ScrollView::acceptsDrag(double dx, double dy) const
{
    if (!_scrollEnabled)
        return false;
    // The half point of slack keeps rounding from making content scrollable: 320.3 wide in a 320
    // wide frame does not scroll.
    bool canScrollHorizontally = _contentSize.width + _contentInset.left + _contentInset.right > frame().width() + 0.5;
    bool canScrollVertically = _contentSize.height + _contentInset.top + _contentInset.bottom > frame().height() + 0.5
        || _alwaysBounceVertical;
    // The larger movement picks the axis, and a tie goes to the vertical one. endDragging passes
    // (1, 0) and (0, 1) to ask about each axis alone.
    return std::abs(dx) > std::abs(dy) ? canScrollHorizontally : canScrollVertically;
}

void ScrollView::beginDragging(const Touch& touch)
{
    // A finger catching a moving list stops it here, without a call for the end of the
    // deceleration.
    stopMotion();
    _dragging = true;
    _tracking = true;
    _dragStartOffset = contentOffset();
    _dragStartLocation = touch.locationInWindow;
    Size extent = bounds().size;
    // The page nearest to the start of the drag; a release may go one page away from it at most.
    // An offset of 700 with pages of 320 gives page 2.
    _dragStartPage = { extent.width > 0 ? std::round(contentOffset().x / extent.width) : 0,
        extent.height > 0 ? std::round(contentOffset().y / extent.height) : 0 };
    _samples.clear();
    _samples.push_back({ touch.timestamp, touch.locationInWindow });
    willBeginDragging();
    if (auto d = lockedDelegate())
        d->scrollViewWillBeginDragging(*this);
    continueDragging(touch);
}

void ScrollView::continueDragging(const Touch& touch)
{
    if (!_dragging)
        return;
    _samples.push_back({ touch.timestamp, touch.locationInWindow });
    // Drops samples older than the window but keeps two, the fewest releaseVelocity can measure
    // with.
    while (_samples.size() > 2 && touch.timestamp - _samples.front().time > ScrollPhysics::tuning().velocityWindow)
        _samples.pop_front();
    bool horizontal = _contentSize.width + _contentInset.left + _contentInset.right > frame().width() + 0.5;
    bool vertical = _contentSize.height + _contentInset.top + _contentInset.bottom > frame().height() + 0.5
        || _alwaysBounceVertical;
    Point offset = contentOffset();
    if (horizontal) {
        // Measured from the start of the drag and not from the last move, so the rubber band is
        // applied once to the whole distance and does not build up. The offset runs against the
        // finger: from 100, a finger moving 30 to the left gives 130.
        double raw = _dragStartOffset.x - (touch.locationInWindow.x - _dragStartLocation.x);
        offset.x = ScrollPhysics::draggedOffset(raw, horizontalRange(), frame().width(), _bounces);
    }
    if (vertical) {
        double raw = _dragStartOffset.y - (touch.locationInWindow.y - _dragStartLocation.y);
        offset.y = ScrollPhysics::draggedOffset(raw, verticalRange(), frame().height(), _bounces);
    }
    if (offset != contentOffset())
        setBounds({ offset, bounds().size });
}

Point ScrollView::releaseVelocity(double now) const
{
    if (_samples.size() < 2)
        return {};
    const Sample& last = _samples.back();
    // A finger that rested before lifting throws nothing.
    if (now - last.time > ScrollPhysics::tuning().velocityWindow)
        return {};
    const Sample* first = &_samples.front();
    double dt = last.time - first->time;
    // beginDragging stores its touch twice with the same time, so two samples may span no time at
    // all.
    if (dt <= 1e-6)
        return {};
    // Negated because content moves against the offset: a finger going up 50 points in 0.1 s gives
    // +500.
    return { -(last.location.x - first->location.x) / dt, -(last.location.y - first->location.y) / dt };
}

// Chooses what one axis does after the release. Paging comes first, then a spring for an offset
// outside the range, then deceleration for a speed above the stop velocity; otherwise the axis
// stays Idle.
ScrollView::AxisMotion ScrollView::releaseAxis(double position, double velocity, const Range& range, double,
    double page, double startPage, int pageCount, double now) const
{
    AxisMotion axis;
    axis.start = now;
    axis.from = position;
    if (_pagingEnabled && page > 0) {
        double projected = ScrollPhysics::projectedEnd(position, velocity);
        double target = std::round(projected / page);
        // Limits a throw to one page. Released at 400 with 1000 points per second and pages of
        // 320, the projected 899 rounds to page 3, but a drag begun on page 1 goes to page 2, at
        // 640.
        target = std::clamp(target, startPage - 1, startPage + 1);
        target = std::clamp(target, 0.0, std::max(0.0, double(pageCount - 1)));
        // A last page that is only partly filled stops at the range's end: content of 800 has 3
        // pages of 320, and page 2 lies at 480 instead of 640.
        double destination = range.clamp(target * page);
        if (std::abs(destination - position) > 1e-9)
            axis = { AxisKind::Ease, now, position, 0, destination, ScrollPhysics::tuning().pagingDuration };
        return axis;
    }
    if (!range.contains(position)) {
        double edge = range.clamp(position);
        // The release speed goes into the spring, so the movement goes on without a jump in speed.
        axis = { AxisKind::Spring, now, position, velocity, edge, 0 };
        return axis;
    }
    if (std::abs(velocity) > ScrollPhysics::tuning().stopVelocity)
        axis = { AxisKind::Decelerate, now, position, velocity, 0, 0 };
    return axis;
}

void ScrollView::endDragging(const Touch& touch)
{
    if (!_dragging)
        return;
    // Applies the position of the lift and stores it as the last sample before the speed is
    // measured.
    continueDragging(touch);
    double now = touch.timestamp;
    Point velocity = releaseVelocity(now);
    // Cleared before the callbacks, so that an offset set by the delegate is not taken for a shift
    // of the drag.
    _dragging = false;
    _tracking = false;
    Size extent = bounds().size;
    // The small subtraction keeps a rounding error in an exact quotient from adding a page.
    int pagesX = extent.width > 0 ? int(std::ceil(_contentSize.width / extent.width - 1e-9)) : 0;
    int pagesY = extent.height > 0 ? int(std::ceil(_contentSize.height / extent.height - 1e-9)) : 0;
    bool canX = acceptsDrag(1, 0), canY = acceptsDrag(0, 1);
    _motion = {};
    // Motions start on the run loop's clock, which tick reads too; the touch's own time serves
    // only for the release speed.
    double clockNow = RunLoop::main().now();
    if (canX)
        _motion.x = releaseAxis(contentOffset().x, velocity.x, horizontalRange(), extent.width, extent.width,
            _dragStartPage.x, pagesX, clockNow);
    if (canY)
        _motion.y = releaseAxis(contentOffset().y, velocity.y, verticalRange(), extent.height, extent.height,
            _dragStartPage.y, pagesY, clockNow);
    bool willDecelerate = _motion.x.kind != AxisKind::Idle || _motion.y.kind != AxisKind::Idle;
    auto keepAlive = weak_from_this().lock();
    // Kept to notice below whether the callbacks moved the list or changed its insets.
    // _motion.kind is still None here, so any other value afterwards means that a callback started
    // its own motion.
    Point offsetBefore = contentOffset();
    EdgeInsets insetBefore = _contentInset;
    didEndDragging(willDecelerate);
    if (auto d = lockedDelegate())
        d->scrollViewDidEndDragging(*this, willDecelerate);
    // The delegate may have started a motion of its own, or a new drag.
    if (!willDecelerate || _dragging || _motion.kind != MotionKind::None)
        return;
    if (contentOffset() != offsetBefore || _contentInset != insetBefore) {
        // It moved the list itself (a pull-to-refresh holding it open): settle from there, unthrown.
        _motion = {};
        if (canX)
            _motion.x = releaseAxis(contentOffset().x, 0, horizontalRange(), extent.width, extent.width,
                _dragStartPage.x, pagesX, clockNow);
        if (canY)
            _motion.y = releaseAxis(contentOffset().y, 0, verticalRange(), extent.height, extent.height,
                _dragStartPage.y, pagesY, clockNow);
    }
    if (_motion.x.kind == AxisKind::Idle && _motion.y.kind == AxisKind::Idle)
        return;
    if (auto d = lockedDelegate())
        d->scrollViewWillBeginDecelerating(*this);
    startMotion(MotionKind::Decelerating);
}

void ScrollView::startMotion(MotionKind kind)
{
    _motion.kind = kind;
    // The repeating timer must not own the view; once the view is gone the callback does nothing.
    std::weak_ptr<View> weak = weak_from_this();
    _ticker = RunLoop::main().scheduleRepeating(ScrollPhysics::tuning().frameInterval, [weak] {
        if (auto view = std::static_pointer_cast<ScrollView>(weak.lock()))
            view->tick();
    });
}

// Gives the axis' position at now and whether it has come to rest. It may rewrite the axis: a
// fling becomes a spring, and a finished one becomes Idle.
std::pair<double, bool> ScrollView::stepAxis(AxisMotion& axis, const Range& range, double now)
{
    double t = std::max(0.0, now - axis.start);
    switch (axis.kind) {
    case AxisKind::Idle:
        return { 0, true };
    case AxisKind::Decelerate: {
        double position = ScrollPhysics::decelerationPosition(axis.from, axis.velocity, t);
        if (!range.contains(position)) {
            double edge = range.clamp(position);
            double reach = ScrollPhysics::timeToReach(axis.from, axis.velocity, edge);
            // Without bouncing, or when no crossing time can be found, the axis stops on the edge.
            if (!_bounces || reach < 0) {
                axis.kind = AxisKind::Idle;
                return { edge, true };
            }
            // Past the edge the fling turns into a spring that starts at the edge with the speed it had.
            double speed = ScrollPhysics::decelerationVelocity(axis.velocity, reach);
            // The spring starts at the moment of the crossing, not at this frame, so the path does
            // not depend on when ticks fall. The nested call meets a Spring and goes no deeper.
            axis = { AxisKind::Spring, axis.start + reach, edge, speed, edge, 0 };
            return stepAxis(axis, range, now);
        }
        if (t >= ScrollPhysics::decelerationDuration(axis.velocity)) {
            axis.kind = AxisKind::Idle;
            return { position, true };
        }
        return { position, false };
    }
    case AxisKind::Spring: {
        double d0 = axis.from - axis.target;
        // A slow spring that starts on its edge would count as settled at time 0; requiring t > 0
        // lets it run a step.
        if (ScrollPhysics::springSettled(d0, axis.velocity, t) && t > 0) {
            axis.kind = AxisKind::Idle;
            return { axis.target, true };
        }
        return { axis.target + ScrollPhysics::springDisplacement(d0, axis.velocity, t), false };
    }
    case AxisKind::Ease: {
        // Ends on the exact target, and keeps a duration of 0 out of the division below.
        if (axis.duration <= 0 || t >= axis.duration) {
            axis.kind = AxisKind::Idle;
            return { axis.target, true };
        }
        double p = ScrollPhysics::easeOut(t / axis.duration);
        return { axis.from + (axis.target - axis.from) * p, false };
    }
    }
    return { 0, true };
}

void ScrollView::tick()
{
    if (_motion.kind == MotionKind::None)
        return;
    double now = RunLoop::main().now();
    Point offset = contentOffset();
    bool restX = true, restY = true;
    // An Idle axis is skipped because stepAxis returns 0 for it, which would throw the offset to
    // the origin.
    if (_motion.x.kind != AxisKind::Idle)
        std::tie(offset.x, restX) = stepAxis(_motion.x, horizontalRange(), now);
    if (_motion.y.kind != AxisKind::Idle)
        std::tie(offset.y, restY) = stepAxis(_motion.y, verticalRange(), now);
    auto keepAlive = weak_from_this().lock();
    if (offset != contentOffset())
        setBounds({ offset, bounds().size });
    // The scroll callbacks may have stopped the motion meanwhile, and then there is no end to
    // report.
    if (restX && restY && _motion.kind != MotionKind::None)
        finishMotion();
}

void ScrollView::retargetMotion()
{
    if (_motion.kind == MotionKind::None)
        return;
    // Restart each moving axis from where it is now, so that the closed forms stay exact against the
    // new range (insets or content changed under a moving list).
    double now = RunLoop::main().now();
    auto restart = [&](AxisMotion& axis, double position, const Range& range) {
        // Ease keeps its fixed target, which does not depend on the range.
        if (axis.kind == AxisKind::Idle || axis.kind == AxisKind::Ease)
            return;
        // Takes the speed the axis has at this moment, so the new motion carries on at the same
        // pace.
        double velocity = axis.kind == AxisKind::Decelerate
            ? ScrollPhysics::decelerationVelocity(axis.velocity, now - axis.start)
            : ScrollPhysics::springVelocity(axis.from - axis.target, axis.velocity, now - axis.start);
        // A spring whose offset now lies inside the range turns into a deceleration; if it is
        // slower than the stop velocity, the next tick ends it.
        if (range.contains(position))
            axis = { AxisKind::Decelerate, now, position, velocity, 0, 0 };
        else
            axis = { AxisKind::Spring, now, position, velocity, range.clamp(position), 0 };
    };
    restart(_motion.x, contentOffset().x, horizontalRange());
    restart(_motion.y, contentOffset().y, verticalRange());
}

void ScrollView::finishMotion()
{
    // The kind is saved and the motion cleared before the callbacks, so a motion they start is not
    // wiped out afterwards.
    MotionKind kind = _motion.kind;
    _motion = {};
    _ticker.cancel();
    if (kind == MotionKind::Decelerating)
        didEndDecelerating();
    auto d = lockedDelegate();
    if (!d)
        return;
    if (kind == MotionKind::Decelerating)
        d->scrollViewDidEndDecelerating(*this);
    else if (kind == MotionKind::Animating)
        d->scrollViewDidEndScrollingAnimation(*this);
}

void ScrollView::stopMotion()
{
    if (_motion.kind == MotionKind::None)
        return;
    _motion = {};
    _ticker.cancel();
}

} // namespace veltrane::kit
