#pragma once

#include "Kit/Application.h"

#include <functional>
#include <memory>

namespace veltrane::app {

// What the `veltrane` program runs: the application delegate that builds the window and its root.
// Until the tab shell exists this is the component gallery (Gallery.cpp); the shell replaces that
// file with its own definition of these two functions.
std::shared_ptr<kit::ApplicationDelegate> makeApplicationDelegate();
// Whether the app still has work in flight (for the hosts' `until-idle`).
bool isApplicationBusy();

} // namespace veltrane::app
