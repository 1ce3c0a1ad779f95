/*
 * Runs the real application inside a test, with process-wide services swapped for controllable
 * ones: virtual clock, fed locations, recorded link openings and a temporary home. A test stores
 * the settings it wants, may change the screen size, then calls launch, which builds the window
 * and the simulated finger. After that it taps and drags, and reads results from the controllers
 * or from a JSON dump of the view tree. Because those services are shared by the process, teardown
 * finishes outstanding work, releases the app and restores them.
 */
#pragma once

#include "Core/AppDelegate.h"
#include "Core/DataLoader.h"
#include "Core/SettingsStore.h"
#include "Kit/Animation.h"
#include "Kit/Application.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Kit/Simulator.h"
#include "Kit/Window.h"
#include "Platform/Clock.h"
#include "Platform/LocationManager.h"
#include "Platform/MainScreen.h"
#include "Platform/ManualLocationProvider.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/RunLoop.h"
#include "Platform/SystemUrlOpener.h"
#include "Platform/UrlOpener.h"
#include "Render/RenderSetup.h"
#include "Render/ViewTreeDump.h"
#include "Shell/ApplicationShell.h"
#include "Shell/BCTabBarController.h"
#include "Shell/CustomNavigationController.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::testsupport {

// The real app launched in a fresh home, on the virtual clock: ApplicationShell builds the window
// and the shell through AppDelegate exactly as the program does. The finger is Kit's simulator;
// geometry is read from the same view-tree dump the hosts write. The location service is a
// source the test feeds, and no address reaches a browser.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().bindToCurrentThread();
        // The loop is emptied before the virtual clock goes in, so work left by an earlier test
        // does not run on this one's time.
        RunLoop::main().reset();
        RunLoop::main().setClock(_clock);
        kit::Animation::reset();
        kit::Application::shared().reset();
        render::RenderSetup::install();
        setScreen({ 320, 480 });
        // The temporary home is a member, so it exists before this runs; the store forgets what it
        // held and later reads come from the new home.
        SettingsStore::shared().resetForTesting();
        LocationManager::setSharedProvider(_location);
        UrlOpener::setShared(_opener);
    }
    void TearDown() override
    {
        // Loader work is finished first, then what it queued on the main loop runs while the app
        // still exists. Releasing the app earlier could leave those callbacks without their
        // objects.
        DataLoader::loader().waitUntilIdle();
        RunLoop::main().runPending();
        _simulator.reset();
        // The delegate and hooks are cleared before the fixture drops its own reference, so the
        // shared objects do not hold on to a finished app.
        kit::Application::shared().setDelegate(nullptr);
        AppDelegate::shared()->setHooks({});
        _app.reset();
        kit::Application::shared().reset();
        kit::Animation::reset();
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<SystemClock>());
        LocationManager::setSharedProvider(nullptr);
        UrlOpener::setShared(std::make_shared<SystemUrlOpener>());
        setScreen({ 320, 480 });
        // Comes last, while the temporary home still exists: members are destroyed after TearDown.
        SettingsStore::shared().resetForTesting();
    }

    // Two objects hold the screen size and must agree. Call this before launch, as the window is
    // built from the size in force then.
    static void setScreen(kit::Size size)
    {
        kit::Screen::main().setSize(size);
        MainScreen::setBoundsSize({ size.width, size.height });
    }

    // A handset that has joined (the download has run) and finished the introduction.
    void storeJoinedHandset(bool introductionDone = true)
    {
        auto& settings = SettingsStore::shared();
        settings.setValue(SettingsKey::CodeKey, PlistValue(""));
        // When the introduction is not done the key is left alone rather than set to false, so a
        // true stored earlier would stay.
        if (introductionDone)
            settings.setValue(SettingsKey::WizardDone, PlistValue(true));
        // The launch, and tests that reset the store, read from the file, so the values have to be
        // written out.
        settings.save();
    }

    // An address, when given, travels in the launch options, as when a link starts the app.
    // Without one the options are empty.
    void launch(std::optional<std::string> launchAddress = std::nullopt)
    {
        _app = std::make_shared<ApplicationShell>();
        auto& application = kit::Application::shared();
        application.setDelegate(_app);
        PlistDictionary options;
        if (launchAddress)
            options.set(kit::Application::launchOptionsURLKey, PlistValue(*launchAddress));
        application.driveLaunch(options);
        application.driveBecomeActive();
        // The simulator needs the window, which exists only once the launch has been driven;
        // settling then lets opening animations finish.
        _simulator = std::make_unique<kit::Simulator>(_app->window());
        sim().settle();
    }

    // This and the two accessors below dereference pointers that launch fills, so they may be used
    // only after it.
    kit::Simulator& sim() { return *_simulator; }
    BCTabBarController& shell() { return *_app->tabBarController(); }
    kit::Window& window() { return *_app->window(); }

    // The centre of tab `index` of the 320-point bar, in window points.
    static kit::Point tabCentre(int index) { return { 32.0 + 64.0 * index, 480.0 - 49.0 / 2 }; }
    void tapTab(int index)
    {
        // The centre is fixed for 320 × 480: tab 4 is at 32 + 64 × 4 = 288, 455.5. On another
        // screen size a test has to work out its own point.
        sim().tap(tabCentre(index));
        sim().settle();
    }
    // A wrong index or a controller of another type throws here, which fails the test instead of
    // returning a bad reference.
    kit::NavigationController& stack(int index)
    {
        return dynamic_cast<kit::NavigationController&>(*shell().viewControllers().at(static_cast<std::size_t>(index)));
    }
    // Gives the first selected tab, or -1 when none is selected.
    int markedTab()
    {
        const auto& tabs = shell().tabBar()->tabs();
        for (std::size_t index = 0; index < tabs.size(); ++index)
            if (tabs[index]->isSelected())
                return static_cast<int>(index);
        return -1;
    }

    // The window's view tree as the hosts dump it, and its nodes of one class, depth first.
    nlohmann::json dump() { return render::ViewTreeDump::dump(window()); }
    // Adds a node before its children and goes on into matches too, so nested views of one class
    // are each found. A missing "class" counts as empty, but "subviews" must be present on every
    // node, if only as an empty array.
    static void collect(const nlohmann::json& node, const std::string& className, std::vector<nlohmann::json>& into)
    {
        if (node.value("class", "") == className)
            into.push_back(node);
        for (const auto& child : node["subviews"])
            collect(child, className, into);
    }
    std::vector<nlohmann::json> nodesOfClass(const std::string& className)
    {
        std::vector<nlohmann::json> found;
        // The matches are copied with their subtrees, so they outlive the temporary dump but do
        // not follow later changes in the views.
        collect(dump(), className, found);
        return found;
    }
    static kit::Rect frameOf(const nlohmann::json& node, const char* key = "frame")
    {
        const auto& f = node[key];
        return { f["x"].get<double>(), f["y"].get<double>(), f["width"].get<double>(), f["height"].get<double>() };
    }

    // Members are built before SetUp, so the clock, location source and opener are ready to be
    // installed there, and tests can drive them directly afterwards.
    std::shared_ptr<VirtualClock> _clock = std::make_shared<VirtualClock>();
    std::shared_ptr<ManualLocationProvider> _location = std::make_shared<ManualLocationProvider>();
    std::shared_ptr<RecordingUrlOpener> _opener = std::make_shared<RecordingUrlOpener>();
    TemporaryHome _home;
    std::shared_ptr<ApplicationShell> _app;
    std::unique_ptr<kit::Simulator> _simulator;
};

} // namespace veltrane::testsupport
