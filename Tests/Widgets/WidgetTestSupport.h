#pragma once

#include "Kit/Animation.h"
#include "Kit/Window.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace veltrane::testsupport {

// A window on the virtual clock, torn down between cases.
class VirtualWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().bindToCurrentThread();
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<VirtualClock>());
        kit::Animation::reset();
        window = kit::make<kit::Window>(kit::Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        window.reset();
        kit::Animation::reset();
        RunLoop::main().reset();
    }

    void advance(double seconds) { RunLoop::main().advance(seconds); }

    // A finger through the window's own touch handling: down, moves at 60 a second, up.
    void touchDown(kit::Point at) { window->sendTouch(kit::TouchPhase::Began, at, RunLoop::main().now()); }
    void touchMove(kit::Point at) { window->sendTouch(kit::TouchPhase::Moved, at, RunLoop::main().now()); }
    void touchUp(kit::Point at)
    {
        window->sendTouch(kit::TouchPhase::Ended, at, RunLoop::main().now());
        advance(0);
    }
    void moveFinger(kit::Point from, kit::Point to, double seconds)
    {
        int steps = std::max(1, static_cast<int>(std::round(seconds * 60)));
        for (int step = 1; step <= steps; ++step) {
            advance(seconds / steps);
            double t = static_cast<double>(step) / steps;
            touchMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
    }
    void tap(kit::Point at)
    {
        touchDown(at);
        advance(0.05);
        touchUp(at);
    }
    // Lets scrolling and animations run out.
    void settle(double seconds = 3)
    {
        for (double spent = 0; spent < seconds; spent += 1.0 / 60)
            advance(1.0 / 60);
    }

    std::shared_ptr<kit::Window> window;
};

} // namespace veltrane::testsupport
