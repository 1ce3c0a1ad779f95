#pragma once

#include "Kit/Application.h"

#include <functional>

namespace veltrane::app {

// Joins the platform's push service to the application object: the app's registration for remote
// notifications starts the service; the kept token and each push reach the app's delegate on the
// main thread. The service listens on the server named by the settings' `ServerUrl`.
class PushRegistration {
public:
    static void install(kit::Application& app);
    // Who takes each push from now on (the host, which also tells the desktop); none: the app alone.
    static void setArrivalHandler(std::function<void(const PlistDictionary& payload)> handler);
    // Ends the channel before the process exits (its thread must not outlive the run loop).
    static void shutdown();
};

} // namespace veltrane::app
