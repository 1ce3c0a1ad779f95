/*
 * Computes scroll offsets as pure functions of start value, speed and elapsed time, with one
 * shared tuning that setTuning replaces for all callers. Since no step depends on the one before,
 * a late or skipped frame does not change the path.
 */
#include "Kit/ScrollPhysics.h"

#include <algorithm>
#include <cmath>

namespace veltrane::kit::ScrollPhysics {

namespace {
    ScrollTuning& installedTuning()
    {
        static ScrollTuning t;
        return t;
    }
    double ratePerMs()
    {
        return installedTuning().decelerationRate;
    }
} // namespace

const ScrollTuning& tuning()
{
    return installedTuning();
}
void setTuning(const ScrollTuning& t)
{
    installedTuning() = t;
}

Range offsetRange(double content, double extent, double insetLead, double insetTrail)
{
    double min = -insetLead;
    // Content shorter than the view collapses the range to one point: without insets, 300 in 480
    // gives { 0, 0 } and 1000 gives { 0, 520 }.
    return { min, std::max(min, content + insetTrail - extent) };
}

double rubberBand(double overshoot, double extent)
{
    if (overshoot <= 0 || extent <= 0)
        return 0;
    double c = tuning().rubberBandCoefficient;
    // The result stays below extent however far the finger goes; 100 points past the edge of a 480
    // point view show as about 49.
    return (1 - 1 / (overshoot * c / extent + 1)) * extent;
}

double draggedOffset(double raw, const Range& range, double extent, bool bounces)
{
    if (raw < range.min)
        return bounces ? range.min - rubberBand(range.min - raw, extent) : range.min;
    if (raw > range.max)
        return bounces ? range.max + rubberBand(raw - range.max, extent) : range.max;
    return raw;
}

double decelerationPosition(double x0, double v0, double seconds)
{
    double r = ratePerMs();
    double vPerMs = v0 / 1000;
    double ms = seconds * 1000;
    // Closed sum of a speed that shrinks by r each millisecond. As pow goes to 0 it nears
    // projectedEnd: 499 points for 1000 points per second at rate 0.998.
    return x0 + vPerMs * r * (1 - std::pow(r, ms)) / (1 - r);
}

double decelerationVelocity(double v0, double seconds)
{
    return v0 * std::pow(ratePerMs(), seconds * 1000);
}

double decelerationDuration(double v0)
{
    double speed = std::abs(v0);
    double stop = tuning().stopVelocity;
    if (speed <= stop)
        return 0;
    // Solves speed * r^ms = stop for ms; 1000 points per second falls to 10 after about 2.3 s.
    return std::log(stop / speed) / std::log(ratePerMs()) / 1000;
}

double projectedEnd(double x0, double v0)
{
    double r = ratePerMs();
    return x0 + v0 / 1000 * r / (1 - r);
}

double timeToReach(double x0, double v0, double edge)
{
    double r = ratePerMs();
    double vPerMs = v0 / 1000;
    if (vPerMs == 0)
        return -1;
    // Solves decelerationPosition for r^ms. A value of 0 or less means the motion rests at or
    // before the edge, above 1 that the edge lies behind it.
    double fraction = 1 - (edge - x0) * (1 - r) / (vPerMs * r);
    if (fraction <= 0 || fraction > 1)
        return -1;
    double ms = std::log(fraction) / std::log(r);
    return ms >= 0 ? ms / 1000 : -1;
}

double springDisplacement(double d0, double v0, double seconds)
{
    double w = tuning().springStiffness;
    return (d0 + (v0 + w * d0) * seconds) * std::exp(-w * seconds);
}

double springVelocity(double d0, double v0, double seconds)
{
    double w = tuning().springStiffness;
    double e = std::exp(-w * seconds);
    return (v0 + w * d0) * e - w * (d0 + (v0 + w * d0) * seconds) * e;
}

bool springSettled(double d0, double v0, double seconds)
{
    // Both tests are needed: a spring passing quickly through 0 has no displacement but is not at
    // rest.
    return std::abs(springDisplacement(d0, v0, seconds)) < tuning().settleDistance
        && std::abs(springVelocity(d0, v0, seconds)) < tuning().stopVelocity;
}

double easeOut(double progress)
{
    double t = std::clamp(progress, 0.0, 1.0);
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

} // namespace veltrane::kit::ScrollPhysics
