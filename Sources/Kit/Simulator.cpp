/*
 * Feeds touches, text and key presses to a window and moves the main run loop's clock between
 * them. Taps and drags are built from touchDown, touchMove and touchUp, which stamp each event
 * with the current time and record the finger's position in _last. Time therefore has to be
 * advanced before an event is sent, not after.
 */
#include "Kit/Simulator.h"

#include "Kit/Animation.h"
#include "Kit/ScrollView.h"
#include "Kit/ViewQuery.h"
#include "Platform/RunLoop.h"

#include <cmath>

namespace veltrane::kit {

namespace {
    constexpr double stepSeconds = 1.0 / 60;

    // Counts scroll views moving by themselves (deceleration, spring, animated offset). A finger
    // merely holding a list does not count.
    bool anythingMoving(View& root)
    {
        bool moving = false;
        ViewQuery::visit(root, [&](View& v) {
            if (auto* scroll = dynamic_cast<ScrollView*>(&v); scroll && scroll->isMoving())
                moving = true;
        });
        return moving || Animation::hasAnimationsThatEnd();
    }
} // namespace

Simulator::Simulator(std::shared_ptr<Window> window)
    : _window(std::move(window))
{
}

double Simulator::now() const
{
    return RunLoop::main().now();
}

void Simulator::advance(double seconds)
{
    RunLoop::main().advance(seconds);
}

void Simulator::settle(double limitSeconds)
{
    RunLoop::main().advance(0);
    // The check comes before each step, so a window at rest takes none. The limit ends the loop if
    // something keeps moving.
    for (double spent = 0; spent < limitSeconds && anythingMoving(*_window); spent += stepSeconds)
        RunLoop::main().advance(stepSeconds);
    RunLoop::main().advance(0);
}

void Simulator::touchDown(Point location)
{
    RunLoop::main().advance(0);
    _last = location;
    _window->sendTouch(TouchPhase::Began, location, now());
}

void Simulator::touchMove(Point location)
{
    _last = location;
    _window->sendTouch(TouchPhase::Moved, location, now());
}

void Simulator::touchMove(Point location, double duration)
{
    // The start is passed by value, so the path stays fixed although each move overwrites _last.
    moveTo(_last, location, duration);
}

void Simulator::touchUp(Point location)
{
    _last = location;
    _window->sendTouch(TouchPhase::Ended, location, now());
    RunLoop::main().advance(0);
}

void Simulator::tap(Point location)
{
    touchDown(location);
    advance(0.05);
    touchUp(location);
}

void Simulator::tap(const View& view)
{
    tap(ViewQuery::centerInWindow(view));
}

bool Simulator::tapText(const std::string& text)
{
    // Brings frames up to date first, since the tap lands on the centre of the view that is found.
    _window->layoutIfNeeded();
    auto view = ViewQuery::findWithText(*_window, text);
    if (!view || !ViewQuery::isShown(*view))
        return false;
    tap(*view);
    return true;
}

void Simulator::moveTo(Point from, Point to, double duration)
{
    // A duration of 0.25 gives 15 steps; zero or very short durations still give one, so the
    // finger always arrives.
    int steps = std::max(1, static_cast<int>(std::round(duration / stepSeconds)));
    for (int i = 1; i <= steps; ++i) {
        // Dividing the duration by the rounded count keeps the total right: 0.04 seconds becomes
        // two steps of 0.02.
        advance(duration / steps);
        double t = static_cast<double>(i) / steps;
        touchMove({ from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t });
    }
}

void Simulator::drag(Point from, Point to, double duration)
{
    touchDown(from);
    moveTo(from, to, duration);
    // No time passes between the last move and the lift, so the finger leaves at the drag's speed.
    touchUp(to);
}

void Simulator::dragAndHold(Point from, Point to, double duration, double holdSeconds)
{
    touchDown(from);
    moveTo(from, to, duration);
    // Only the clock moves here. The lift comes holdSeconds after the last move, which is what
    // prevents a fling.
    advance(holdSeconds);
    touchUp(to);
}

void Simulator::type(const std::string& text)
{
    _window->sendText(text);
    RunLoop::main().advance(0);
}

void Simulator::pressReturn()
{
    _window->sendReturnKey();
    RunLoop::main().advance(0);
}

void Simulator::backspace()
{
    _window->sendBackspace();
    RunLoop::main().advance(0);
}

} // namespace veltrane::kit
