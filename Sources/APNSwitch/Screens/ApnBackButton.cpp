/*
 * Puts the caller's action on a button sized from its picture and wraps that button as the custom
 * view of a bar item, so the action belongs to the button, not the item.
 */
#include "APNSwitch/Screens/ApnBackButton.h"

#include "Kit/Button.h"
#include "Kit/Image.h"

namespace veltrane {

std::shared_ptr<kit::BarButtonItem> ApnBackButton::item(std::function<void(kit::Control&)> action)
{
    kit::Image image = kit::Image::named(imageName);
    auto button = std::make_shared<kit::Button>(
        kit::ButtonType::Custom, kit::Rect { 0, 0, image.size().width, image.size().height });
    button->setImage(image);
    button->addAction(std::move(action), kit::ControlEventTouchDown);
    return kit::BarButtonItem::withCustomView(button);
}

} // namespace veltrane
