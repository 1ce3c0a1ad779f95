#pragma once

#include "Kit/Control.h"
#include "Kit/View.h"

#include <functional>
#include <memory>
#include <string>

namespace veltrane::kit {

// What a layout resource binds by name: outlets (views the owner keeps) and actions (what a control
// does). A controller that loads a layout implements it.
class LayoutOwner {
public:
    virtual ~LayoutOwner() = default;
    virtual void setOutlet(const std::string&, const std::shared_ptr<View>&) { }
    // The action for a name, or nothing when the owner has no such action. The closure holds only
    // weak handles on the owner.
    virtual std::function<void(Control&)> actionNamed(const std::string&) { return {}; }
};

} // namespace veltrane::kit
