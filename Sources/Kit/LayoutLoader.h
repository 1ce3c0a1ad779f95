#pragma once

#include "Kit/View.h"

#include <memory>
#include <string>

namespace veltrane::kit {

class ViewController;

// Builds a view tree from a layout resource (Resources/Layouts/<name>.plist).
class LayoutLoader {
public:
    // The root view, or nothing when the resource is missing or malformed.
    static std::shared_ptr<View> load(const std::string& name, ViewController* owner);
};

} // namespace veltrane::kit
