/*
 * Connects the push service to the application through two function-local statics, the service and
 * the arrival handler. install builds the service and leaves a registrar that starts it once the
 * app asks. A payload then goes to the handler if one is set, otherwise straight to the app, never
 * to both. The captured application must outlive the service.
 */
#include "App/Veltrane/PushRegistration.h"

#include "Core/SettingsStore.h"
#include "Platform/PushService.h"
#include "Platform/PushToken.h"

#include <memory>

namespace veltrane::app {

namespace {

    std::unique_ptr<PushService>& service()
    {
        static std::unique_ptr<PushService> instance;
        return instance;
    }

    std::function<void(const PlistDictionary&)>& arrivalHandler()
    {
        static std::function<void(const PlistDictionary&)> handler;
        return handler;
    }

} // namespace

void PushRegistration::install(kit::Application& app)
{
    PushService::Handlers handlers;
    handlers.didRegister = [&app](const std::vector<std::uint8_t>& token) {
        app.driveRegistrationToken(std::string(token.begin(), token.end()));
    };
    handlers.didFailToRegister = [&app](const std::string& description) {
        if (auto delegate = app.delegate())
            delegate->didFailToRegisterForRemoteNotificationsWithError(app, description);
    };
    handlers.didReceive = [&app](const PlistDictionary& payload) {
        if (auto& handler = arrivalHandler())
            handler(payload);
        else
            app.driveRemoteNotification(payload);
    };
    // The server address is passed as a function, so it is read from the settings when the service
    // asks and not fixed here.
    service() = std::make_unique<PushService>(
        PushToken::defaultFile(), [] { return SettingsStore::shared().string(SettingsKey::ServerUrl); }, handlers);
    app.setRemoteNotificationRegistrar([](kit::Application&) { service()->start(); });
}

void PushRegistration::setArrivalHandler(std::function<void(const PlistDictionary& payload)> handler)
{
    arrivalHandler() = std::move(handler);
}

void PushRegistration::shutdown()
{
    // Without an earlier install there is no service and nothing happens.
    if (service())
        service()->stop();
}

} // namespace veltrane::app
