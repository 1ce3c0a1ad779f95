#pragma once

#include "Kit/ViewController.h"

namespace veltrane {

// Placeholder until the screen is built: its class and tab icon.
class RootViewController : public kit::ViewController {
public:
    std::string iconImageName() const override { return "Icon-Small"; }
};

} // namespace veltrane
