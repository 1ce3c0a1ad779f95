#pragma once

#include "Kit/Control.h"
#include "Kit/Image.h"

#include <functional>
#include <memory>
#include <string>

namespace veltrane::kit {

enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem { None, Done, Cancel, Edit, Add, Info };

// An item of a navigation bar: a custom view, or a title / image with a style, sending its action
// to a target it does not own. The bar makes the button that shows it.
class BarButtonItem {
public:
    BarButtonItem() = default;
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    static std::shared_ptr<BarButtonItem> withTitle(std::string title, BarButtonItemStyle style);

    template <class T> void setTarget(const std::shared_ptr<T>& target, void (T::*action)())
    {
        std::weak_ptr<T> weak = target;
        _action = [weak, action] {
            if (auto strong = weak.lock())
                ((*strong).*action)();
        };
    }
    // A closure action; it must hold only weak handles.
    void setAction(std::function<void()> action) { _action = std::move(action); }
    void trigger() const
    {
        if (_action)
            _action();
    }

    const std::string& title() const { return _title; }
    void setTitle(std::string title);
    const Image& image() const { return _image; }
    void setImage(Image image);
    BarButtonItemStyle style() const { return _style; }
    void setStyle(BarButtonItemStyle style);
    BarButtonSystemItem systemItem() const { return _systemItem; }
    std::shared_ptr<View> customView() const { return _customView; }
    void setCustomView(std::shared_ptr<View> view);
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);
    int tag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    // Called after a change that shows (title, image, style, custom view, enabled); the bar showing
    // the item installs it to rebuild its buttons.
    void setChangeHandler(std::function<void()> handler) { _changed = std::move(handler); }

private:
    void changed() const;

    std::string _title;
    Image _image;
    BarButtonItemStyle _style = BarButtonItemStyle::Plain;
    BarButtonSystemItem _systemItem = BarButtonSystemItem::None;
    std::shared_ptr<View> _customView;
    std::function<void()> _action;
    std::function<void()> _changed;
    bool _enabled = true;
    int _tag = 0;
};

} // namespace veltrane::kit
