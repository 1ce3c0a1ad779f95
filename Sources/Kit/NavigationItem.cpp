/*
 * Stores a new value for the navigation item and then calls the change handler, so the bar showing
 * it rebuilds from the updated state; with no handler set, the value simply waits until a bar
 * reads it.
 */
#include "Kit/NavigationItem.h"

namespace veltrane::kit {

void NavigationItem::setTitle(std::string title)
{
    _title = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view)
{
    _titleView = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    _left = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    _right = std::move(item);
    changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    _back = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    _hidesBackButton = hides;
    changed();
}

} // namespace veltrane::kit
