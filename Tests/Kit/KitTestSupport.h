#pragma once

#include "Kit/Animation.h"
#include "Kit/Application.h"
#include "Kit/Screen.h"
#include "Kit/Simulator.h"
#include "Kit/TextMeasurer.h"
#include "Kit/Window.h"
#include "Platform/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace veltrane::kit::testsupport {

// A fresh main loop on a virtual clock, a visible 320 × 480 window and a simulator per test.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().bindToCurrentThread();
        RunLoop::main().reset();
        _clock = std::make_shared<VirtualClock>();
        RunLoop::main().setClock(_clock);
        Animation::reset();
        Application::shared().reset();
        TextMeasurer::setShared(nullptr);
        _window = std::make_shared<Window>(Rect { 0, 0, 320, 480 });
        _window->makeKeyAndVisible();
        _simulator = std::make_unique<Simulator>(_window);
    }
    void TearDown() override
    {
        _simulator.reset();
        _window.reset();
        Animation::reset();
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<SystemClock>());
    }

    Simulator& sim() { return *_simulator; }
    // A new key window the size of the screen now (after the screen was set to another size).
    void useWindowOfScreen()
    {
        _window = std::make_shared<Window>(Rect { { 0, 0 }, Screen::main().bounds().size });
        _window->makeKeyAndVisible();
        _simulator = std::make_unique<Simulator>(_window);
    }

    std::shared_ptr<VirtualClock> _clock;
    std::shared_ptr<Window> _window;
    std::unique_ptr<Simulator> _simulator;
};

} // namespace veltrane::kit::testsupport
