#pragma once

#include "Kit/BarButtonItem.h"
#include "Kit/Control.h"

#include <functional>
#include <memory>

namespace veltrane {

// The APN area's own back button: the image "back.png" at the image's size, acting on touch-down.
class ApnBackButton {
public:
    static constexpr const char* imageName = "back.png";

    static std::shared_ptr<kit::BarButtonItem> item(std::function<void(kit::Control&)> action);
};

} // namespace veltrane
