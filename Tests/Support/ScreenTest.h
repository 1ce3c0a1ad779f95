#pragma once

// Header-only: it needs the view layer and the task queue, and only screen tests include it.
#include "Core/DataLoader.h"
#include "Engines/InstallEngines.h"
#include "Kit/KitTestSupport.h"
#include "Kit/NavigationController.h"
#include "Kit/ProgressHUD.h"
#include "Kit/ViewQuery.h"
#include "Widgets/ImageCache.h"

#include "Support/DevServerSession.h"
#include "Support/MainLoopWait.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::testsupport {

// A screen test: the view layer on the virtual clock with a visible 320 x 480 window, a joined
// handset talking to a dev server of its own, and a private loader for the screens that runs every
// engine's task types. The finger is Kit's simulator; waits for server answers run the main loop,
// never a sleep.
class ScreenTest : public kit::testsupport::KitTest {
protected:
    // Arguments for the dev server (faults); nothing starts no server at all.
    virtual std::optional<std::vector<std::string>> serverArguments() const { return std::vector<std::string> {}; }

    void SetUp() override
    {
        KitTest::SetUp();
        installEngines();
        if (auto arguments = serverArguments())
            _session = std::make_unique<DevServerSession>(*arguments);
        else
            _home = std::make_unique<TemporaryHome>();
        loader = std::make_unique<DataLoader>(DataLoader::Startup::Quiet);
    }
    void TearDown() override
    {
        if (loader)
            loader->waitUntilIdle();
        ImageFetchPool::waitIdle();
        RunLoop::main().runPending();
        _navigation.reset();
        _window->setRootViewController(nullptr);
        loader.reset();
        _session.reset();
        _home.reset();
        KitTest::TearDown();
    }

    // Puts `root` on a navigation stack in the window and lets it appear.
    kit::NavigationController& show(std::shared_ptr<kit::ViewController> root)
    {
        _navigation = std::make_shared<kit::NavigationController>(std::move(root));
        _window->setRootViewController(_navigation);
        sim().settle();
        return *_navigation;
    }
    kit::NavigationController& navigation() { return *_navigation; }

    // Runs the main loop (real time, for server answers) until `done`, letting the virtual clock
    // move so that transitions finish on the way.
    bool waitFor(const std::function<bool()>& done)
    {
        bool held = runMainLoopUntil(done);
        sim().settle();
        return held;
    }
    // Waits until the loader holds no task and its callbacks have run.
    void waitForIdle()
    {
        loader->waitUntilIdle();
        RunLoop::main().runPending();
        sim().settle();
    }

    // The handset starts again with the server gone: the screens shown so far go, the server stops,
    // and a new loader takes up what the last run kept in Library/Caches/.
    void restartWithTheServerGone()
    {
        show(std::make_shared<kit::ViewController>());
        loader->waitUntilIdle();
        RunLoop::main().runPending();
        _session->server().stop();
        loader = std::make_unique<DataLoader>(DataLoader::Startup::Quiet);
        loader->restoreCachedFeeds();
    }
    // The text of the transient overlay shown over `view`, if one is.
    static std::optional<std::string> overlayText(kit::View& view)
    {
        for (const auto& hud : kit::ViewQuery::findAll<kit::ProgressHUD>(view))
            if (hud->mode() == kit::ProgressHUDMode::Text && hud->isShowing())
                return hud->labelText();
        return std::nullopt;
    }

    // Lets the loader's answers arrive, then overlays run out (the 2-second failure text) and
    // everything settle.
    void settleFor(double seconds)
    {
        // Answers come from workers in real time; the overlay they may raise runs on the clock.
        loader->waitUntilIdle();
        RunLoop::main().runPending();
        sim().advance(seconds);
        sim().settle();
        _window->layoutIfNeeded();
    }

    DevServerSession& session() { return *_session; }
    DataLoader& dataLoader() { return *loader; }
    std::vector<std::string> shownTexts() { return kit::ViewQuery::textsIn(*_window); }

    std::unique_ptr<DataLoader> loader;

private:
    std::unique_ptr<DevServerSession> _session;
    std::unique_ptr<TemporaryHome> _home;
    std::shared_ptr<kit::NavigationController> _navigation;
};

} // namespace veltrane::testsupport
