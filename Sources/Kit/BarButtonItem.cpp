/*
 * Holds what a bar item shows and reports changes to the bar displaying it. A setter stores the
 * new value first and then calls changed(), so the bar's handler reads the new state when it
 * rebuilds. The factories fill a fresh item directly, as it has no handler yet.
 */
#include "Kit/BarButtonItem.h"

namespace veltrane::kit {

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view)
{
    auto item = std::make_shared<BarButtonItem>();
    item->_customView = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, BarButtonItemStyle style)
{
    auto item = std::make_shared<BarButtonItem>();
    item->_title = std::move(title);
    item->_style = style;
    return item;
}

void BarButtonItem::changed() const
{
    // A copy: the handler may rebuild the bar, which installs a new one.
    if (auto handler = _changed)
        handler();
}

void BarButtonItem::setTitle(std::string title)
{
    if (title == _title)
        return;
    _title = std::move(title);
    changed();
}

void BarButtonItem::setImage(Image image)
{
    // Images are not compared, so setting the same one again still notifies the bar.
    _image = std::move(image);
    changed();
}

void BarButtonItem::setStyle(BarButtonItemStyle style)
{
    if (style == _style)
        return;
    _style = style;
    changed();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view)
{
    if (view == _customView)
        return;
    _customView = std::move(view);
    changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    changed();
}

} // namespace veltrane::kit
