#pragma once

#include "APNSwitch/ApnStore.h"

#include <memory>
#include <string>

namespace veltrane {

// What the APN screens work against: the record store (with its profile publisher) and the APN
// activation endpoint. The app uses the sandbox's documents, the shipped template, the shared
// publisher and the endpoint fixed at build time; tests install their own for their lifetime.
class ApnServices {
public:
    // The installed store, else one on the current sandbox home (made afresh, so a change of
    // home is followed).
    static std::shared_ptr<ApnStore> store();
    static void setStore(std::shared_ptr<ApnStore> store);

    static std::string activationEndpoint();
    static void setActivationEndpoint(std::string endpoint);

    // Back to the app's own services.
    static void reset();
};

} // namespace veltrane
