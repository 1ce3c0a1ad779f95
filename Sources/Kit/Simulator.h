#pragma once

#include "Kit/Window.h"

#include <memory>
#include <string>

namespace veltrane::kit {

// Drives a window as a finger and a keyboard would, on the run loop's (virtual) clock: every step
// goes through real hit-testing and the window's touch handling, and time moves with it so timers
// and animations run as they would.
class Simulator {
public:
    explicit Simulator(std::shared_ptr<Window> window);

    Window& window() const { return *_window; }

    // A short press and release at a window point (0.05 s).
    void tap(Point location);
    // A tap at the centre of a view.
    void tap(const View& view);
    // A tap on the first shown view showing `text` (label, button title, field); whether there was one.
    bool tapText(const std::string& text);
    // A drag from one point to another over `duration` seconds at 60 moves a second, lifted at
    // speed (a fling when fast).
    void drag(Point from, Point to, double duration);
    // The same drag, but the finger rests `holdSeconds` before lifting (no fling).
    void dragAndHold(Point from, Point to, double duration, double holdSeconds = 0.2);

    void touchDown(Point location);
    void touchMove(Point location);
    // Moves a finger that is down from where it is to `location` over `duration` seconds at 60 moves
    // a second, without lifting it; the clock moves with it.
    void touchMove(Point location, double duration);
    void touchUp(Point location);

    void type(const std::string& text);
    void pressReturn();
    void backspace();

    // Moves the virtual clock; timers and animations fire on the way.
    void advance(double seconds);
    // Advances until nothing moves any more (animations, scrolling), at most `limitSeconds`.
    void settle(double limitSeconds = 10);

private:
    double now() const;
    void moveTo(Point from, Point to, double duration);

    std::shared_ptr<Window> _window;
    Point _last;
};

} // namespace veltrane::kit
