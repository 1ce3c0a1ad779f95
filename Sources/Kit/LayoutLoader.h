#pragma once

#include "Kit/View.h"
#include "Platform/PlistValue.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace veltrane::kit {

class LayoutOwner;
class ViewController;

// Builds a view tree from a layout resource: Resources/Layouts/<name>.plist, a property-list
// dictionary per view:
//
//   class        "View" (default), "Label", "Button", "ImageView", "ScrollView", "TableView",
//                "TextField", "Switch", "SegmentedControl", "PageControl", "ActivityIndicatorView",
//                "SearchBar", "WebView", "NavigationBar", or a class registered by the app
//   frame        array [x, y, width, height]
//   autoresizing array of "flexibleWidth", "flexibleHeight", "flexibleLeftMargin", … ; or "size"
//   backgroundColor, textColor, titleColor   "#rrggbb", "#rrggbbaa" or array [r, g, b, a] in 0…1
//   hidden, alpha, tag, userInteraction, clipsToBounds, contentMode ("scaleToFill", "aspectFit", …)
//   text, font {name, size}, textAlignment ("left", "center", "right"), numberOfLines
//   image, highlightedImage, backgroundImage (resource names), title, buttonType ("custom", …)
//   placeholder, secure, keyboard ("default", "numberPad", "emailAddress", …)
//   contentSize [w, h], scrollEnabled, pagingEnabled, bounces, style ("plain", "grouped"), rowHeight
//   segments (array of titles), selectedSegment; items for a navigation bar's own title: title
//   outlet       the name the owner receives the view under
//   action       name of the owner's action; event ("touchUpInside" default, "touchDown",
//                "valueChanged", "editingDidEndOnExit")
//   subviews     array of dictionaries, back to front
//
// A missing or malformed resource gives nothing (and a log line); an unknown key is ignored.
class LayoutLoader {
public:
    // The root view, or nothing. Outlets and actions bind to `owner` when it is a LayoutOwner.
    static std::shared_ptr<View> load(const std::string& name, ViewController* owner);
    static std::shared_ptr<View> loadFile(const std::filesystem::path& path, LayoutOwner* owner);
    static std::shared_ptr<View> build(const PlistValue& root, LayoutOwner* owner);

    static std::filesystem::path layoutsDirectory();
};

} // namespace veltrane::kit
