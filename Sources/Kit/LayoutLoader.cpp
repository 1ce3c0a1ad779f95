#include "Kit/LayoutLoader.h"

#include "Kit/ActivityIndicatorView.h"
#include "Kit/Button.h"
#include "Kit/Image.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/LayoutOwner.h"
#include "Kit/NavigationBar.h"
#include "Kit/PageControl.h"
#include "Kit/ScrollView.h"
#include "Kit/SearchBar.h"
#include "Kit/SegmentedControl.h"
#include "Kit/Switch.h"
#include "Kit/TableView.h"
#include "Kit/TextField.h"
#include "Kit/ViewController.h"
#include "Kit/WebView.h"
#include "Platform/Log.h"

#include <map>

namespace veltrane::kit {

namespace {

    // Layouts ship with the app, but a broken one must not take the app down: depth is bounded.
    constexpr int maximumDepth = 64;

    double number(const PlistValue& value, double fallback = 0)
    {
        if (value.isReal())
            return value.real();
        if (value.isInteger())
            return static_cast<double>(value.integer().asSigned());
        if (value.isBoolean())
            return value.boolean() ? 1 : 0;
        if (const auto* text = value.stringIf()) {
            try {
                return std::stod(*text);
            } catch (...) {
                return fallback;
            }
        }
        return fallback;
    }

    bool flag(const PlistValue& value)
    {
        return number(value) != 0;
    }

    std::optional<Rect> rectOf(const PlistValue* value)
    {
        const auto* items = value ? value->arrayIf() : nullptr;
        if (!items || items->size() != 4)
            return std::nullopt;
        return Rect { number((*items)[0]), number((*items)[1]), number((*items)[2]), number((*items)[3]) };
    }

    std::optional<Color> colorOf(const PlistValue* value)
    {
        if (!value)
            return std::nullopt;
        if (const auto* items = value->arrayIf(); items && (items->size() == 3 || items->size() == 4))
            return Color { number((*items)[0]), number((*items)[1]), number((*items)[2]),
                items->size() == 4 ? number((*items)[3]) : 1.0 };
        const auto* hex = value->stringIf();
        if (!hex || hex->size() < 7 || (*hex)[0] != '#')
            return std::nullopt;
        auto component = [&](std::size_t at) -> std::optional<double> {
            if (at + 2 > hex->size())
                return std::nullopt;
            try {
                std::size_t used = 0;
                int v = std::stoi(hex->substr(at, 2), &used, 16);
                if (used != 2)
                    return std::nullopt;
                return v / 255.0;
            } catch (...) {
                return std::nullopt;
            }
        };
        auto r = component(1), g = component(3), b = component(5);
        if (!r || !g || !b)
            return std::nullopt;
        auto a = hex->size() >= 9 ? component(7) : std::optional<double>(1.0);
        return Color { *r, *g, *b, a.value_or(1.0) };
    }

    unsigned autoresizingOf(const PlistValue* value)
    {
        if (!value)
            return AutoresizingNone;
        static const std::map<std::string, unsigned> names = { { "flexibleWidth", FlexibleWidth },
            { "flexibleHeight", FlexibleHeight }, { "flexibleLeftMargin", FlexibleLeftMargin },
            { "flexibleRightMargin", FlexibleRightMargin }, { "flexibleTopMargin", FlexibleTopMargin },
            { "flexibleBottomMargin", FlexibleBottomMargin }, { "size", FlexibleSize } };
        unsigned mask = 0;
        auto add = [&](const std::string& name) {
            if (auto found = names.find(name); found != names.end())
                mask |= found->second;
        };
        if (const auto* items = value->arrayIf())
            for (const auto& item : *items)
                add(item.text());
        else
            add(value->text());
        return mask;
    }

    Font fontOf(const PlistValue* value, const Font& fallback)
    {
        const auto* node = value ? value->dictionaryIf() : nullptr;
        if (!node)
            return fallback;
        std::string name = node->textAt("name");
        double size = node->find("size") ? number(*node->find("size"), fallback.pointSize()) : fallback.pointSize();
        if (name.empty() || name == "system")
            return Font::systemFont(size);
        if (name == "bold system")
            return Font::boldSystemFont(size);
        return Font::named(name, size);
    }

    TextAlignment alignmentOf(const std::string& name)
    {
        if (name == "center")
            return TextAlignment::Center;
        if (name == "right")
            return TextAlignment::Right;
        return TextAlignment::Left;
    }

    ContentMode contentModeOf(const std::string& name)
    {
        static const std::map<std::string, ContentMode> modes = { { "scaleToFill", ContentMode::ScaleToFill },
            { "aspectFit", ContentMode::ScaleAspectFit }, { "aspectFill", ContentMode::ScaleAspectFill },
            { "center", ContentMode::Center }, { "top", ContentMode::Top }, { "bottom", ContentMode::Bottom },
            { "left", ContentMode::Left }, { "right", ContentMode::Right }, { "topLeft", ContentMode::TopLeft } };
        auto found = modes.find(name);
        return found == modes.end() ? ContentMode::ScaleToFill : found->second;
    }

    unsigned eventOf(const std::string& name)
    {
        if (name == "touchDown")
            return ControlEventTouchDown;
        if (name == "valueChanged")
            return ControlEventValueChanged;
        if (name == "editingDidEndOnExit")
            return ControlEventEditingDidEndOnExit;
        if (name == "editingDidEnd")
            return ControlEventEditingDidEnd;
        return ControlEventTouchUpInside;
    }

    ButtonType buttonTypeOf(const std::string& name)
    {
        if (name == "roundedRect")
            return ButtonType::RoundedRect;
        if (name == "infoLight")
            return ButtonType::InfoLight;
        if (name == "infoDark")
            return ButtonType::InfoDark;
        if (name == "contactAdd")
            return ButtonType::ContactAdd;
        if (name == "detailDisclosure")
            return ButtonType::DetailDisclosure;
        return ButtonType::Custom;
    }

    KeyboardType keyboardOf(const std::string& name)
    {
        if (name == "numberPad")
            return KeyboardType::NumberPad;
        if (name == "emailAddress")
            return KeyboardType::EmailAddress;
        if (name == "url")
            return KeyboardType::URL;
        if (name == "phonePad")
            return KeyboardType::PhonePad;
        return KeyboardType::Default;
    }

    std::shared_ptr<View> makeView(const std::string& className, const PlistDictionary& node, Rect frame)
    {
        if (className.empty() || className == "View")
            return std::make_shared<View>(frame);
        if (className == "Label")
            return std::make_shared<Label>(frame);
        if (className == "Button")
            return std::make_shared<Button>(buttonTypeOf(node.textAt("buttonType")), frame);
        if (className == "ImageView")
            return std::make_shared<ImageView>(frame);
        if (className == "ScrollView")
            return std::make_shared<ScrollView>(frame);
        if (className == "TableView")
            return std::make_shared<TableView>(
                frame, node.textAt("style") == "grouped" ? TableViewStyle::Grouped : TableViewStyle::Plain);
        if (className == "TextField")
            return std::make_shared<TextField>(frame);
        if (className == "Switch")
            return std::make_shared<Switch>(frame);
        if (className == "SegmentedControl") {
            auto control = std::make_shared<SegmentedControl>();
            control->setFrame(frame);
            return control;
        }
        if (className == "PageControl")
            return std::make_shared<PageControl>(frame);
        if (className == "ActivityIndicatorView") {
            auto spinner = std::make_shared<ActivityIndicatorView>();
            spinner->setFrame(frame);
            return spinner;
        }
        if (className == "SearchBar")
            return std::make_shared<SearchBar>(frame);
        if (className == "WebView")
            return std::make_shared<WebView>(frame);
        if (className == "NavigationBar")
            return std::make_shared<NavigationBar>(frame);
        Log::warning("layout: unknown class " + className + ", using a plain view");
        return std::make_shared<View>(frame);
    }

    void applyCommon(View& view, const PlistDictionary& node)
    {
        if (auto c = colorOf(node.find("backgroundColor")))
            view.setBackgroundColor(*c);
        if (const auto* v = node.find("autoresizing"))
            view.setAutoresizingMask(autoresizingOf(v));
        if (const auto* v = node.find("hidden"))
            view.setHidden(flag(*v));
        if (const auto* v = node.find("alpha"))
            view.setAlpha(number(*v, 1));
        if (const auto* v = node.find("tag"))
            view.setTag(static_cast<int>(number(*v)));
        if (const auto* v = node.find("userInteraction"))
            view.setUserInteractionEnabled(flag(*v));
        if (const auto* v = node.find("clipsToBounds"))
            view.setClipsToBounds(flag(*v));
        if (const auto* v = node.find("contentMode"))
            view.setContentMode(contentModeOf(v->text()));
    }

    void applySpecific(View& view, const PlistDictionary& node)
    {
        if (auto* label = dynamic_cast<Label*>(&view)) {
            label->setText(node.textAt("text"));
            label->setFont(fontOf(node.find("font"), label->font()));
            if (auto c = colorOf(node.find("textColor")))
                label->setTextColor(*c);
            if (const auto* v = node.find("textAlignment"))
                label->setTextAlignment(alignmentOf(v->text()));
            if (const auto* v = node.find("numberOfLines"))
                label->setNumberOfLines(static_cast<int>(number(*v, 1)));
        } else if (auto* button = dynamic_cast<Button*>(&view)) {
            if (const auto* v = node.find("title"))
                button->setTitle(v->text());
            if (auto c = colorOf(node.find("titleColor")))
                button->setTitleColor(*c);
            if (const auto* v = node.find("image"))
                button->setImage(Image::named(v->text()));
            if (const auto* v = node.find("backgroundImage"))
                button->setBackgroundImage(Image::named(v->text()));
            button->titleLabel()->setFont(fontOf(node.find("font"), button->titleLabel()->font()));
        } else if (auto* imageView = dynamic_cast<ImageView*>(&view)) {
            if (const auto* v = node.find("image"))
                imageView->setImage(Image::named(v->text()));
            if (const auto* v = node.find("highlightedImage"))
                imageView->setHighlightedImage(Image::named(v->text()));
        } else if (auto* textField = dynamic_cast<TextField*>(&view)) {
            textField->setText(node.textAt("text"));
            textField->setPlaceholder(node.textAt("placeholder"));
            textField->setFont(fontOf(node.find("font"), textField->font()));
            if (const auto* v = node.find("secure"))
                textField->setSecureTextEntry(flag(*v));
            if (const auto* v = node.find("keyboard"))
                textField->setKeyboardType(keyboardOf(v->text()));
            if (node.textAt("borderStyle") == "roundedRect")
                textField->setBorderStyle(TextBorderStyle::RoundedRect);
        } else if (auto* segments = dynamic_cast<SegmentedControl*>(&view)) {
            if (const auto* items = node.find("segments") ? node.find("segments")->arrayIf() : nullptr)
                for (const auto& item : *items)
                    segments->insertSegmentWithTitle(item.text(), segments->numberOfSegments());
            if (const auto* v = node.find("selectedSegment"))
                segments->setSelectedSegmentIndex(static_cast<int>(number(*v, -1)));
        } else if (auto* bar = dynamic_cast<NavigationBar*>(&view)) {
            auto item = std::make_shared<NavigationItem>();
            item->setTitle(node.textAt("title"));
            bar->pushNavigationItem(item);
        }
        if (auto* scroll = dynamic_cast<ScrollView*>(&view)) {
            if (const auto* items = node.find("contentSize") ? node.find("contentSize")->arrayIf() : nullptr;
                items && items->size() == 2)
                scroll->setContentSize({ number((*items)[0]), number((*items)[1]) });
            if (const auto* v = node.find("scrollEnabled"))
                scroll->setScrollEnabled(flag(*v));
            if (const auto* v = node.find("pagingEnabled"))
                scroll->setPagingEnabled(flag(*v));
            if (const auto* v = node.find("bounces"))
                scroll->setBounces(flag(*v));
            if (auto* table = dynamic_cast<TableView*>(&view))
                if (const auto* v = node.find("rowHeight"))
                    table->setRowHeight(number(*v, TableView::defaultRowHeight));
        }
    }

    void bind(View& view, const PlistDictionary& node, LayoutOwner* owner)
    {
        if (!owner)
            return;
        if (std::string outlet = node.textAt("outlet"); !outlet.empty())
            owner->setOutlet(outlet, view.shared_from_this());
        std::string actionName = node.textAt("action");
        auto* control = dynamic_cast<Control*>(&view);
        if (actionName.empty() || !control)
            return;
        if (auto action = owner->actionNamed(actionName))
            control->addAction(std::move(action), eventOf(node.textAt("event")));
        else
            Log::warning("layout: no action named " + actionName);
    }

    std::shared_ptr<View> buildNode(const PlistValue& value, LayoutOwner* owner, int depth)
    {
        const auto* node = value.dictionaryIf();
        if (!node || depth > maximumDepth)
            return nullptr;
        Rect frame = rectOf(node->find("frame")).value_or(Rect {});
        auto view = makeView(node->textAt("class"), *node, frame);
        view->setFrame(frame);
        applyCommon(*view, *node);
        applySpecific(*view, *node);
        if (const auto* children = node->find("subviews") ? node->find("subviews")->arrayIf() : nullptr) {
            for (const auto& child : *children) {
                auto sub = buildNode(child, owner, depth + 1);
                if (!sub)
                    return nullptr;
                view->addSubview(sub);
            }
        }
        bind(*view, *node, owner);
        return view;
    }

} // namespace

std::filesystem::path LayoutLoader::layoutsDirectory()
{
    return Image::resourcesDirectory() / "Layouts";
}

std::shared_ptr<View> LayoutLoader::build(const PlistValue& root, LayoutOwner* owner)
{
    return buildNode(root, owner, 0);
}

std::shared_ptr<View> LayoutLoader::loadFile(const std::filesystem::path& path, LayoutOwner* owner)
{
    std::string error;
    auto root = PlistValue::readFile(path, &error);
    if (!root) {
        Log::warning("layout: cannot read " + path.string() + (error.empty() ? "" : ": " + error));
        return nullptr;
    }
    auto view = build(*root, owner);
    if (!view)
        Log::warning("layout: malformed " + path.string());
    return view;
}

std::shared_ptr<View> LayoutLoader::load(const std::string& name, ViewController* owner)
{
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return nullptr;
    return loadFile(layoutsDirectory() / (name + ".plist"), dynamic_cast<LayoutOwner*>(owner));
}

} // namespace veltrane::kit
