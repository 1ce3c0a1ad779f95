#pragma once

// Header-only: the benches that run the real app in process share it.
#include "Core/AppDelegate.h"
#include "Core/DataLoader.h"
#include "Kit/Animation.h"
#include "Kit/Application.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Shell/ApplicationShell.h"

#include <memory>

namespace veltrane {

// The real app launched and active on a virtual clock of its own, as the program starts it, with
// whatever the settings store holds; torn down by the next one.
struct LaunchedApp {
    LaunchedApp()
    {
        RunLoop::main().bindToCurrentThread();
        RunLoop::main().reset();
        RunLoop::main().setClock(clock);
        kit::Animation::reset();
        kit::Application::shared().reset();
        shell = std::make_shared<ApplicationShell>();
        kit::Application::shared().setDelegate(shell);
        kit::Application::shared().driveLaunch({});
        kit::Application::shared().driveBecomeActive();
    }
    ~LaunchedApp()
    {
        DataLoader::loader().waitUntilIdle();
        RunLoop::main().runPending();
        kit::Application::shared().setDelegate(nullptr);
        AppDelegate::shared()->setHooks({});
    }
    LaunchedApp(const LaunchedApp&) = delete;
    LaunchedApp& operator=(const LaunchedApp&) = delete;

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<ApplicationShell> shell;
};

} // namespace veltrane
