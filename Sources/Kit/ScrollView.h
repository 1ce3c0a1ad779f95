#pragma once

#include "Kit/ScrollPhysics.h"
#include "Kit/View.h"
#include "Platform/Timer.h"

#include <deque>

namespace veltrane::kit {

class ScrollView;

enum class Animated { No, Yes };

// Told about a scroll view's movement. Every call is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) { }
    virtual void scrollViewWillBeginDragging(ScrollView&) { }
    virtual void scrollViewDidEndDragging(ScrollView&, bool) { }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) { }
    virtual void scrollViewDidEndDecelerating(ScrollView&) { }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) { }
};

// A view whose bounds origin (the content offset) moves under the finger: rubber-band past the
// edges, deceleration after a fling, spring back, paging. A pull past the top gives negative
// offsets. All motion is a closed-form function of the run loop's clock (see ScrollPhysics).
class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(Rect frame);
    ~ScrollView() override;
    const char* className() const override { return "ScrollView"; }

    Size contentSize() const { return _contentSize; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset, Animated animated = Animated::No);
    EdgeInsets contentInset() const { return _contentInset; }
    void setContentInset(EdgeInsets inset);
    EdgeInsets scrollIndicatorInsets() const { return _indicatorInsets; }

    bool isScrollEnabled() const { return _scrollEnabled; }
    void setScrollEnabled(bool enabled) { _scrollEnabled = enabled; }
    bool isPagingEnabled() const { return _pagingEnabled; }
    void setPagingEnabled(bool enabled) { _pagingEnabled = enabled; }
    bool bounces() const { return _bounces; }
    void setBounces(bool bounces) { _bounces = bounces; }
    bool alwaysBounceVertical() const { return _alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool flag) { _alwaysBounceVertical = flag; }
    bool showsHorizontalScrollIndicator() const { return _showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { setDrawnValue(_showsHorizontalIndicator, shows); }
    bool showsVerticalScrollIndicator() const { return _showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { setDrawnValue(_showsVerticalIndicator, shows); }

    bool isDragging() const { return _dragging; }
    bool isTracking() const { return _tracking; }
    bool isDecelerating() const { return _motion.kind == MotionKind::Decelerating; }
    // Any motion of its own (deceleration, spring, animated offset) in progress.
    bool isMoving() const { return _motion.kind != MotionKind::None; }

    std::weak_ptr<ScrollViewDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { _delegate = std::move(delegate); }

    ScrollPhysics::Range horizontalRange() const;
    ScrollPhysics::Range verticalRange() const;

    // Drag handling, driven by the window once a touch has moved past the slop.
    // Whether a drag moving by (dx, dy) is this view's to take.
    virtual bool acceptsDrag(double dx, double dy) const;
    void beginDragging(const Touch& touch);
    void continueDragging(const Touch& touch);
    void endDragging(const Touch& touch);
    // Stops any motion where it is (a finger landing on a moving list).
    void stopMotion();

protected:
    // Hooks for a subclass that reacts to its own movement (a pager choosing its page) without
    // taking the delegate slot, which stays free for the owner. Each runs just before the delegate
    // hears of the same event.
    virtual void didScroll() { }
    virtual void willBeginDragging() { }
    virtual void didEndDragging(bool) { }
    virtual void didEndDecelerating() { }

    void boundsOriginDidChange(Point oldOrigin) override;
    void boundsSizeDidChange(Size oldSize) override;
    void didMoveToWindow() override;
    std::shared_ptr<ScrollViewDelegate> lockedDelegate() const { return _delegate.lock(); }

private:
    enum class MotionKind { None, Decelerating, Animating };
    enum class AxisKind { Idle, Decelerate, Spring, Ease };
    struct AxisMotion {
        AxisKind kind = AxisKind::Idle;
        double start = 0; // time the current phase began
        double from = 0; // position at `start`
        double velocity = 0; // at `start`, points per second
        double target = 0; // spring edge or ease destination
        double duration = 0; // ease only
    };
    struct Motion {
        MotionKind kind = MotionKind::None;
        AxisMotion x, y;
    };
    struct Sample {
        double time;
        Point location;
    };

    void startMotion(MotionKind kind);
    void tick();
    // Advances one axis to `now`; returns the position and whether the axis is at rest.
    std::pair<double, bool> stepAxis(AxisMotion& axis, const ScrollPhysics::Range& range, double now);
    AxisMotion releaseAxis(double position, double velocity, const ScrollPhysics::Range& range, double extent,
        double page, double startPage, int pageCount, double now) const;
    void retargetMotion();
    void finishMotion();
    Point releaseVelocity(double now) const;

    Size _contentSize;
    EdgeInsets _contentInset;
    EdgeInsets _indicatorInsets;
    bool _scrollEnabled = true;
    bool _pagingEnabled = false;
    bool _bounces = true;
    bool _alwaysBounceVertical = false;
    bool _showsHorizontalIndicator = true;
    bool _showsVerticalIndicator = true;
    bool _dragging = false;
    bool _tracking = false;
    Point _dragStartOffset;
    Point _dragStartLocation;
    Point _dragStartPage;
    std::deque<Sample> _samples;
    Motion _motion;
    Timer _ticker;
    std::weak_ptr<ScrollViewDelegate> _delegate;
};

} // namespace veltrane::kit
