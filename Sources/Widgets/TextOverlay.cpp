#include "Widgets/TextOverlay.h"

namespace veltrane {

std::shared_ptr<kit::ProgressHUD> TextOverlay::show(
    const std::string& text, kit::ViewController& screen, double seconds)
{
    auto view = screen.view();
    return view ? show(text, *view, seconds) : nullptr;
}

std::shared_ptr<kit::ProgressHUD> TextOverlay::show(const std::string& text, kit::View& view, double seconds)
{
    auto overlay = kit::ProgressHUD::showHUDAddedTo(view, true);
    overlay->setMode(kit::ProgressHUDMode::Text);
    overlay->setLabelText(text);
    overlay->setMargin(margin);
    overlay->setYOffset(offsetBelowCentre);
    overlay->setRemoveFromSuperViewOnHide(true);
    overlay->hide(true, seconds);
    return overlay;
}

} // namespace veltrane
