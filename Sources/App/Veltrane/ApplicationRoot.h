#pragma once

#include "Kit/Application.h"

#include <memory>

namespace veltrane::app {

// The component gallery (`veltrane --gallery`): Kit's views dressed in the app's artwork, for
// developers and for the hosts' own tests.
std::shared_ptr<kit::ApplicationDelegate> makeGalleryDelegate();

} // namespace veltrane::app
