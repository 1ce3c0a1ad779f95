/*
 * Plays touches, text and keys into the current Kit window and lets time pass through the main run
 * loop. Each input ends with a pump of zero seconds, so the work it queued has run before the
 * script goes on. The window is fetched anew after each wait, because the work that ran may have
 * replaced or closed it.
 */
#include "Render/HeadlessHost.h"

#include "Platform/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace veltrane::render {

// Zero or less runs just what is already due. A virtual clock is advanced in one go, while real
// time is waited out.
void HeadlessHost::pump(double seconds)
{
    takeHandedOverAddresses();
    RunLoop& loop = RunLoop::main();
    if (seconds <= 0) {
        loop.runPending();
        return;
    }
    if (_options.virtualClock) {
        loop.advance(seconds);
        return;
    }
    // In short slices, so that an address handed over by a second instance is taken while waiting.
    double deadline = loop.now() + seconds;
    while (loop.now() < deadline) {
        // The condition is never true, so each slice ends by its time: a wait of 0.12 seconds
        // takes about 0.05, 0.05 and 0.02.
        loop.runUntil([] { return false; }, std::min(channelPollSeconds, deadline - loop.now()));
        takeHandedOverAddresses();
    }
}

void HeadlessHost::tap(kit::Point point)
{
    if (kit::Window* current = window()) {
        // Laid out first so that the touch meets views at their current places.
        current->layoutIfNeeded();
        current->sendTouch(kit::TouchPhase::Began, point, RunLoop::main().now());
    }
    // Passing time here also gives the two touch phases different timestamps.
    pump(tapSeconds);
    if (kit::Window* current = window())
        current->sendTouch(kit::TouchPhase::Ended, point, RunLoop::main().now());
    pump(0);
}

void HeadlessHost::drag(kit::Point from, kit::Point to, double seconds)
{
    // Sixty moves a second, as a display refresh would deliver them.
    int steps = std::max(1, static_cast<int>(std::ceil(seconds * 60)));
    if (kit::Window* current = window()) {
        current->layoutIfNeeded();
        current->sendTouch(kit::TouchPhase::Began, from, RunLoop::main().now());
    }
    for (int i = 1; i <= steps; ++i) {
        pump(seconds / steps);
        // Counting from 1 makes the last move arrive at the end point, so the touch ends where it
        // last moved.
        double t = static_cast<double>(i) / steps;
        kit::Point at { from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t };
        if (kit::Window* current = window())
            current->sendTouch(kit::TouchPhase::Moved, at, RunLoop::main().now());
    }
    if (kit::Window* current = window())
        current->sendTouch(kit::TouchPhase::Ended, to, RunLoop::main().now());
    pump(0);
}

void HeadlessHost::typeText(const std::string& text)
{
    if (kit::Window* current = window())
        current->sendText(text);
    pump(0);
}

void HeadlessHost::pressKey(const std::string& key)
{
    // Another key name sends nothing, but pending work still runs.
    if (kit::Window* current = window()) {
        if (key == "return")
            current->sendReturnKey();
        else if (key == "backspace")
            current->sendBackspace();
    }
    pump(0);
}

} // namespace veltrane::render
