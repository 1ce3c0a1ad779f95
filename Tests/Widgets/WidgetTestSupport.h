#pragma once

#include "Kit/Animation.h"
#include "Kit/Simulator.h"
#include "Kit/Window.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"

#include <gtest/gtest.h>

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
        finger = std::make_unique<kit::Simulator>(window);
    }
    void TearDown() override
    {
        finger.reset();
        window.reset();
        kit::Animation::reset();
        RunLoop::main().reset();
    }

    void advance(double seconds) { RunLoop::main().advance(seconds); }

    // The finger goes through the window's own hit-testing and touch handling (the simulator).
    void touchDown(kit::Point at) { finger->touchDown(at); }
    void touchUp(kit::Point at) { finger->touchUp(at); }
    void tap(kit::Point at) { finger->tap(at); }
    // Lets scrolling and animations run out.
    void settle() { finger->settle(); }

    std::shared_ptr<kit::Window> window;
    std::unique_ptr<kit::Simulator> finger;
};

} // namespace veltrane::testsupport
