#pragma once

#include "Kit/BarButtonItem.h"

#include <functional>
#include <memory>
#include <string>

namespace veltrane::kit {

// What a controller shows in the navigation bar while it is on top.
class NavigationItem {
public:
    const std::string& title() const { return _title; }
    void setTitle(std::string title);
    std::shared_ptr<View> titleView() const { return _titleView; }
    void setTitleView(std::shared_ptr<View> view);
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return _left; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return _right; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
    // The item shown as the back button of the controller pushed above this one.
    std::shared_ptr<BarButtonItem> backBarButtonItem() const { return _back; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return _hidesBackButton; }
    void setHidesBackButton(bool hides);

    // The bar that shows this item listens here to rebuild itself.
    void setChangeHandler(std::function<void()> handler) { _changed = std::move(handler); }

private:
    void changed()
    {
        if (_changed)
            _changed();
    }
    std::string _title;
    std::shared_ptr<View> _titleView;
    std::shared_ptr<BarButtonItem> _left;
    std::shared_ptr<BarButtonItem> _right;
    std::shared_ptr<BarButtonItem> _back;
    bool _hidesBackButton = false;
    std::function<void()> _changed;
};

} // namespace veltrane::kit
