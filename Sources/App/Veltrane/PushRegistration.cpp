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
    handlers.didReceive = [&app](const PlistDictionary& payload) { app.driveRemoteNotification(payload); };
    service() = std::make_unique<PushService>(
        PushToken::defaultFile(), [] { return SettingsStore::shared().string(SettingsKey::ServerUrl); }, handlers);
    app.setRemoteNotificationRegistrar([](kit::Application&) { service()->start(); });
}

void PushRegistration::shutdown()
{
    if (service())
        service()->stop();
}

} // namespace veltrane::app
