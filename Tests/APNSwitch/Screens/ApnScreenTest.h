#pragma once

#include "APNSwitch/ApnStore.h"
#include "APNSwitch/ProfilePublisher.h"
#include "APNSwitch/Screens/ApnServices.h"
#include "APNSwitch/Screens/RootViewController.h"

#include "APNSwitch/ApnTestSupport.h"
#include "Core/SettingsStore.h"
#include "Kit/AlertView.h"
#include "Kit/Animation.h"
#include "Kit/Application.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Kit/Simulator.h"
#include "Kit/TableView.h"
#include "Kit/ViewQuery.h"
#include "Kit/Window.h"
#include "Platform/AtomicFile.h"
#include "Platform/RunLoop.h"
#include "Support/LoopbackServer.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::testsupport {

// The APN area in a 320 × 480 window on the virtual clock: a fresh home, a publisher on ports of
// its own, a recording URL opener, and an activation endpoint that counts its requests.
class ApnScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().bindToCurrentThread();
        RunLoop::main().reset();
        _clock = std::make_shared<VirtualClock>();
        RunLoop::main().setClock(_clock);
        kit::Animation::reset();
        kit::Application::shared().reset();
        SettingsStore::shared().resetForTesting();
        _activation.server().Get("/pages/ApnSata/activeApn.do", [this](const auto&, auto& response) {
            ++_activationRequests;
            response.set_content("ok", "text/plain");
        });
        _activation.start();
        ApnServices::setActivationEndpoint(_activation.baseUrl() + "/pages/ApnSata/activeApn.do");
        _publisher = std::make_unique<ProfilePublisher>(freePublishingPortBase(8));
        _store = std::make_shared<ApnStore>(_home.documents(), ProfileGenerator(), *_publisher);
        ApnServices::setStore(_store);
        _window = std::make_shared<kit::Window>(kit::Rect { 0, 0, 320, 480 });
        _window->makeKeyAndVisible();
        _sim = std::make_unique<kit::Simulator>(_window);
    }
    void TearDown() override
    {
        _sim.reset();
        _navigation.reset();
        _window.reset();
        kit::Animation::reset();
        RunLoop::main().reset();
        ApnServices::reset();
        _store.reset();
        _publisher.reset();
        SettingsStore::shared().resetForTesting();
        RunLoop::main().setClock(std::make_shared<SystemClock>());
    }

    // A new key window the size of the screen now (after the screen was set to another size).
    void useWindowOfScreen()
    {
        _window = std::make_shared<kit::Window>(kit::Rect { { 0, 0 }, kit::Screen::main().bounds().size });
        _window->makeKeyAndVisible();
        _sim = std::make_unique<kit::Simulator>(_window);
    }

    // The APN home at the root of a navigation stack in the window, as the More menu shows it.
    std::shared_ptr<RootViewController> showHome()
    {
        auto home = std::make_shared<RootViewController>();
        _navigation = std::make_shared<kit::NavigationController>(home);
        _window->setRootViewController(_navigation);
        _sim->settle();
        return home;
    }

    kit::Simulator& sim() { return *_sim; }
    kit::Window& window() { return *_window; }
    kit::NavigationController& navigation() { return *_navigation; }
    ApnStore& store() { return *_store; }
    const std::filesystem::path documents() const { return _home.documents(); }
    int firstPort() const { return _publisher->publishingPort(); }

    template <class T> std::shared_ptr<T> top() const
    {
        return std::dynamic_pointer_cast<T>(_navigation->topViewController());
    }

    // The alert on screen, if any.
    std::shared_ptr<kit::AlertView> shownAlert() const
    {
        for (auto& alert : kit::ViewQuery::findAll<kit::AlertView>(*_window))
            if (alert->isVisible())
                return alert;
        return nullptr;
    }
    // The message of the alert on screen, closed with its button; empty when none shows.
    std::string takeAlert()
    {
        auto alert = shownAlert();
        if (!alert)
            return {};
        EXPECT_EQ(alert->title(), "提示信息");
        EXPECT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
        std::string message = alert->message();
        _sim->tap(*alert->buttonAtIndex(0));
        _sim->settle();
        return message;
    }

    // Taps a view and lets every animation finish.
    void tapAndSettle(const kit::View& view)
    {
        _sim->tap(view);
        _sim->settle();
    }
    // The custom view or button the navigation bar shows for the top item's left / right item.
    std::shared_ptr<kit::View> barView(bool left) const
    {
        auto bar = _navigation->navigationBar();
        return left ? bar->leftView() : bar->rightView();
    }

    std::string fileText(const std::string& name) const { return fileContents(_home.documents() / name); }
    bool fileExists(const std::string& name) const { return std::filesystem::exists(_home.documents() / name); }

    int activationRequests() const { return _activationRequests.load(); }

    TemporaryHome _home;
    RecordingOpenerScope _opener;
    LoopbackServer _activation;
    std::atomic<int> _activationRequests = 0;
    std::shared_ptr<VirtualClock> _clock;
    std::unique_ptr<ProfilePublisher> _publisher;
    std::shared_ptr<ApnStore> _store;
    std::shared_ptr<kit::Window> _window;
    std::unique_ptr<kit::Simulator> _sim;
    std::shared_ptr<kit::NavigationController> _navigation;
};

} // namespace veltrane::testsupport
