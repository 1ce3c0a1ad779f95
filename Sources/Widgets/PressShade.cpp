/*
 * Builds the hidden overlay that dims a pressed image view and decides whether a touch ended
 * within the view's bounds.
 */
#include "Widgets/PressShade.h"

namespace veltrane {

std::shared_ptr<kit::ImageView> PressShade::make(kit::Size size)
{
    auto shade = kit::make<kit::ImageView>(kit::Rect { { 0, 0 }, size });
    shade->setBackgroundColor(kit::Color::blackColor().withAlpha(0.3));
    shade->setContentMode(kit::ContentMode::ScaleAspectFill);
    shade->setAutoresizingMask(kit::FlexibleSize);
    shade->setHidden(true);
    return shade;
}

bool PressShade::endsInside(kit::Point location, kit::Size size)
{
    // For a 100 by 50 view, (100, 50) is inside and (101, 50) is not.
    return location.x >= 0 && location.x <= size.width && location.y >= 0 && location.y <= size.height;
}

} // namespace veltrane
