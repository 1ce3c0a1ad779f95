/*
 * Turns a view tree into JSON by a depth-first walk. dump starts node at the root with an empty
 * alert list, which is passed by reference down the recursion and put on the root's object at the
 * end. Each node holds the common properties plus keys found by casting the view to known kinds.
 * Window frames are measured against the root that was passed in.
 */
#include "Render/ViewTreeDump.h"

#include "Kit/AlertView.h"
#include "Kit/Button.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/TextField.h"
#include "Kit/ViewController.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace veltrane::render {

namespace {

    nlohmann::json rectJson(const kit::Rect& rect)
    {
        return { { "x", rect.x() }, { "y", rect.y() }, { "width", rect.width() }, { "height", rect.height() } };
    }

    // The demangler allocates its result with malloc, hence std::free. If it fails, the mangled
    // name is returned instead.
    std::string demangled(const std::type_info& type)
    {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(
            abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
        return status == 0 && name ? std::string(name.get()) : std::string(type.name());
    }

} // namespace

std::string ViewTreeDump::typeName(const std::type_info& type)
{
    std::string full = demangled(type);
    auto templateStart = full.find('<');
    // The search for the last "::" stops before the first '<', so qualifiers inside template
    // arguments don't count: a::Box<b::Item> gives Box<b::Item>.
    std::string head = full.substr(0, templateStart);
    auto colon = head.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

std::string ViewTreeDump::classNameOf(const kit::View& view)
{
    std::string full = demangled(typeid(view));
    // A backward search from position 0 can match only at the start, so this is a prefix test.
    if (full.rfind("veltrane::kit::", 0) == 0)
        return view.className();
    return typeName(typeid(view));
}

namespace {

    // The root counts as the window's origin wherever its own frame lies. Any other view must have
    // a superview, because its frame is converted from there; alertJson checks this before it
    // calls.
    kit::Rect windowFrameOf(const kit::View& view, const kit::View& root)
    {
        return &view == &root ? kit::Rect({ 0, 0 }, view.frame().size)
                              : view.superview()->convertRectToView(view.frame(), &root);
    }

    nlohmann::json alertJson(const kit::AlertView& alert, const kit::View& root)
    {
        nlohmann::json buttons = nlohmann::json::array();
        for (int index = 0; index < alert.numberOfButtons(); ++index) {
            nlohmann::json button { { "index", index }, { "title", alert.buttonTitleAtIndex(index) } };
            // A button that isn't in a view tree has no place in the window, so its frame is left
            // out and the title and index remain.
            if (auto view = alert.buttonAtIndex(index); view && view->superview())
                button["windowFrame"] = rectJson(windowFrameOf(*view, root));
            buttons.push_back(std::move(button));
        }
        nlohmann::json json { { "title", alert.title() }, { "message", alert.message() }, { "buttons", buttons },
            { "cancelButtonIndex", alert.cancelButtonIndex() } };
        if (auto box = alert.box(); box && box->superview())
            json["windowFrame"] = rectJson(windowFrameOf(*box, root));
        return json;
    }

} // namespace

nlohmann::json ViewTreeDump::node(const kit::View& view, const kit::View& root, nlohmann::json& alerts)
{
    nlohmann::json json;
    json["class"] = classNameOf(view);
    json["frame"] = rectJson(view.frame());
    json["windowFrame"] = rectJson(windowFrameOf(view, root));
    json["hidden"] = view.isHidden();
    json["alpha"] = view.alpha();
    json["tag"] = view.tag();
    // The casts are independent of each other, so a view gets the keys of each kind it matches.
    if (auto* label = dynamic_cast<const kit::Label*>(&view))
        json["text"] = label->text();
    // What the field shows: a password stays dots, as on the screen.
    if (auto* field = dynamic_cast<const kit::TextField*>(&view))
        json["text"] = field->displayText();
    if (auto* button = dynamic_cast<const kit::Button*>(&view)) {
        json["text"] = button->currentTitle();
        if (!button->currentImage().name().empty())
            json["image"] = button->currentImage().name();
    }
    if (auto* imageView = dynamic_cast<const kit::ImageView*>(&view))
        json["image"] = imageView->displayedImage().name();
    if (auto* alert = dynamic_cast<const kit::AlertView*>(&view); alert && alert->isVisible()) {
        json["alert"] = alertJson(*alert, root);
        // A copy: the alert stays in its own node and is also listed for the top. The list follows
        // the order of the walk, a view before its subviews.
        alerts.push_back(json["alert"]);
    }
    if (kit::ViewController* controller = view.viewController())
        json["controller"] = typeName(typeid(*controller));
    nlohmann::json children = nlohmann::json::array();
    for (const auto& subview : view.subviews())
        children.push_back(node(*subview, root, alerts));
    json["subviews"] = std::move(children);
    return json;
}

nlohmann::json ViewTreeDump::dump(const kit::View& root)
{
    nlohmann::json alerts = nlohmann::json::array();
    nlohmann::json tree = node(root, root, alerts);
    // Added only after the walk, when the list is complete; the root's object is the only one with
    // this key.
    tree["alerts"] = std::move(alerts);
    return tree;
}

std::string ViewTreeDump::dumpText(const kit::View& root)
{
    return dump(root).dump(2) + "\n";
}

} // namespace veltrane::render
