#pragma once

#include "Kit/View.h"

#include <nlohmann/json.hpp>

#include <string>
#include <typeinfo>

namespace veltrane::render {

// The view tree as JSON, for scripts (`dump NAME`) and developers (F12): each view with its class
// (the app's own subclass where there is one), frame in its superview and in the window, hidden,
// alpha, tag, text, image name, the controller whose root view it is, and its subviews in order.
// An alert view also says what it asks: title, message and its buttons with their window frames;
// `alerts` lists the alerts shown in the window at the top, so that a script can find and tap them.
class ViewTreeDump {
public:
    static nlohmann::json dump(const kit::View& root);
    static std::string dumpText(const kit::View& root);
    // The unqualified C++ class name of an object's dynamic type; Kit's own classes use the names Kit
    // gives them.
    static std::string classNameOf(const kit::View& view);
    static std::string typeName(const std::type_info& type);

private:
    static nlohmann::json node(const kit::View& view, const kit::View& root, nlohmann::json& alerts);
};

} // namespace veltrane::render
