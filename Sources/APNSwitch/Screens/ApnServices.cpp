/*
 * Keeps one process-wide set of overrides, a store and an endpoint, and falls back to defaults for
 * whichever is not set. Setters affect later calls only; a store already handed out stays with its
 * holder.
 */
#include "APNSwitch/Screens/ApnServices.h"

#include "APNSwitch/ApnActivationRequest.h"

#include <optional>

namespace veltrane {

namespace {
    // Main thread only, like the screens that read them.
    struct Installed {
        std::shared_ptr<ApnStore> store;
        std::optional<std::string> activationEndpoint;
    };
    Installed& installed()
    {
        static Installed values;
        return values;
    }
} // namespace

std::shared_ptr<ApnStore> ApnServices::store()
{
    // A null store counts as not installed, so passing null to setStore brings back the fresh
    // default.
    if (installed().store)
        return installed().store;
    return std::make_shared<ApnStore>();
}

void ApnServices::setStore(std::shared_ptr<ApnStore> store)
{
    installed().store = std::move(store);
}

std::string ApnServices::activationEndpoint()
{
    // An installed empty string is still returned as it is; only an unset value gives the default.
    return installed().activationEndpoint.value_or(ApnActivationRequest::defaultEndpoint());
}

void ApnServices::setActivationEndpoint(std::string endpoint)
{
    installed().activationEndpoint = std::move(endpoint);
}

void ApnServices::reset()
{
    installed() = {};
}

} // namespace veltrane
