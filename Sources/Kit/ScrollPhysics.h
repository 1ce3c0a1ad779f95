#pragma once

#include "Kit/Geometry.h"

namespace veltrane::kit {

// Every constant of scrolling in one place. Velocities are in points per second unless the name
// says otherwise; the deceleration rate applies per millisecond.
struct ScrollTuning {
    double decelerationRate = 0.998;
    double rubberBandCoefficient = 0.55;
    // Critically damped spring back to an edge, in 1/s (settles in about half a second).
    double springStiffness = 12;
    // Deceleration ends below this speed; a spring ends inside this distance and speed.
    double stopVelocity = 10;
    double settleDistance = 0.5;
    // A finger that moves this far becomes a drag of the scroll view it is in.
    double dragSlop = 10;
    // Only the finger's movement over this last stretch of time counts towards the release speed.
    double velocityWindow = 0.1;
    double pagingDuration = 0.3;
    double animatedScrollDuration = 0.3;
    double frameInterval = 1.0 / 60;
};

// Closed-form scrolling: positions are functions of the time since a motion began, so a virtual
// clock gives exact, repeatable end states.
namespace ScrollPhysics {

    const ScrollTuning& tuning();

    // The range of one axis' offset: [−insetLead, max(−insetLead, content + insetTrail − extent)].
    struct Range {
        double min = 0;
        double max = 0;
        double clamp(double value) const { return value < min ? min : value > max ? max : value; }
        bool contains(double value) const { return value >= min - 1e-9 && value <= max + 1e-9; }
    };
    Range offsetRange(double content, double extent, double insetLead, double insetTrail);

    // How far a drag `overshoot` points past an edge shows, for a view `extent` points long.
    double rubberBand(double overshoot, double extent);
    // Where a drag that would put the offset at `raw` shows it.
    double draggedOffset(double raw, const Range& range, double extent, bool bounces);

    // Deceleration from x0 at v0 (points per second) after `seconds`.
    double decelerationPosition(double x0, double v0, double seconds);
    double decelerationVelocity(double v0, double seconds);
    // When the speed falls below the stop velocity.
    double decelerationDuration(double v0);
    // Where a fling from x0 at v0 would come to rest.
    double projectedEnd(double x0, double v0);
    // When a deceleration from x0 at v0 reaches `edge`, or a negative value if it never does.
    double timeToReach(double x0, double v0, double edge);

    // Critically damped spring towards 0 from displacement d0 and velocity v0.
    double springDisplacement(double d0, double v0, double seconds);
    double springVelocity(double d0, double v0, double seconds);
    bool springSettled(double d0, double v0, double seconds);

    double easeOut(double progress);

} // namespace ScrollPhysics

} // namespace veltrane::kit
