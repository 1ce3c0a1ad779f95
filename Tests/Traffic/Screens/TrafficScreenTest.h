/*
 * Puts the traffic screen on a test window and steps its passes by hand. The task installed in
 * SetUp, the screen and the test share one detector, so a pass run through _loader shows up both
 * on the screen and in _passes. A test stages _counters and _now, then calls showScreen and
 * finishPass, which let the result travel from the loader over the main loop to the views.
 */
#pragma once

#include "../TrafficTestFixture.h"

#include "Core/DataLoader.h"
#include "Core/TaskHelper.h"
#include "Core/TaskRegistry.h"
#include "Kit/AlertView.h"
#include "Kit/KitTestSupport.h"
#include "Kit/NavigationController.h"
#include "Kit/ProgressHUD.h"
#include "Kit/ViewQuery.h"
#include "Support/MainLoopWait.h"
#include "Traffic/Screens/DataPlanView.h"
#include "Traffic/Screens/FlowDataViewController.h"
#include "Traffic/Screens/TrafficChartView.h"
#include "Traffic/TrafficTasks.h"

namespace veltrane::testsupport {

// The traffic tab in a navigation stack on a visible window, on the virtual clock, with a detector
// of the test's own (staged counters, boot time and date) that the loader's traffic tasks run.
class TrafficScreenTest : public kit::testsupport::KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        SettingsStore::shared().resetForTesting();
        _counters->setAll(0);
        // _detector is looked up when the task runs, not here, so it may be made after SetUp; it
        // must exist before the first traffic task runs.
        TaskRegistry::install({ { TaskTypeFlowData, [this](DataLoader&, const PlistDictionary&) {
                                     ++_passes;
                                     _detector->updateStates();
                                     return Result();
                                 } } });
    }

    void TearDown() override
    {
        // The installed task captures this fixture, so the loader has to be idle before the task
        // is replaced and the members it uses are destroyed.
        _loader.waitUntilIdle();
        TrafficTasks::install();
        _screen.reset();
        _navigation.reset();
        KitTest::TearDown();
        SettingsStore::shared().resetForTesting();
    }

    void makeDetector()
    {
        FlowDataDetector::Environment staged;
        staged.counters = _counters;
        staged.bootSeconds = [] { return std::int64_t { 1'000'000 }; };
        staged.now = [this] { return _now; };
        _detector = std::make_unique<FlowDataDetector>(std::move(staged));
    }

    // Shows the tab (which asks for a pass) and waits until the pass has ended one way or the other.
    void showScreenAndFinishPass()
    {
        showScreen();
        finishPass();
    }

    void showScreen()
    {
        // A detector the test has already made is kept, so a test can run passes on it before the
        // screen appears.
        if (!_detector)
            makeDetector();
        _screen
            = std::make_shared<FlowDataViewController>(FlowDataViewController::Sources { &_loader, _detector.get() });
        _navigation = std::make_shared<kit::NavigationController>(_screen);
        _window->setRootViewController(_navigation);
        sim().settle();
    }

    void finishPass()
    {
        // The order matters: a pass still running could post to the main loop after runPending had
        // emptied it, and settling the clock first would miss view changes that those posts start.
        _loader.waitUntilIdle();
        RunLoop::main().runPending();
        sim().settle();
    }

    // Needs showScreen first, because _screen is null until then.
    kit::TableView& table() { return *_screen->tableView(); }

    std::vector<std::shared_ptr<kit::ProgressHUD>> overlays()
    {
        // Looks at the table's direct subviews; an empty result means that no overlay is up.
        std::vector<std::shared_ptr<kit::ProgressHUD>> found;
        for (auto& view : table().subviews())
            if (auto overlay = std::dynamic_pointer_cast<kit::ProgressHUD>(view))
                found.push_back(overlay);
        return found;
    }

    TemporaryHome _home;
    std::shared_ptr<StagedCounters> _counters = std::make_shared<StagedCounters>();
    std::time_t _now = middleOf(2025, 3);
    std::unique_ptr<FlowDataDetector> _detector;
    DataLoader _loader { DataLoader::Startup::Quiet };
    std::atomic<int> _passes = 0;
    std::shared_ptr<FlowDataViewController> _screen;
    std::shared_ptr<kit::NavigationController> _navigation;
};

} // namespace veltrane::testsupport
