/*
 * Routes touches either to the base image view, when no target is set, or into a button press with
 * a shade over the picture. The shade follows the view's size at each layout, and the down flag
 * decides which end of the touch sends the action.
 */
#include "Widgets/TouchImageView.h"

#include "Widgets/PressShade.h"

namespace veltrane {

TouchImageView::TouchImageView(kit::Rect frame)
    : kit::ImageView(frame)
    , _overlay(PressShade::make(frame.size))
{
    addSubview(_overlay);
}

void TouchImageView::touchesBegan(const kit::Touch& touch)
{
    if (!_target.isSet()) {
        kit::ImageView::touchesBegan(touch);
        return;
    }
    // Down mode sends here without showing the shade; touchesEnded checks the same flag, so one
    // touch does not send twice.
    if (_down) {
        _target.send(*this);
        return;
    }
    // Subviews added after the constructor ran would otherwise cover the shade.
    bringSubviewToFront(_overlay.get());
    _overlay->setHidden(false);
}

void TouchImageView::touchesEnded(const kit::Touch& touch)
{
    if (!_target.isSet()) {
        kit::ImageView::touchesEnded(touch);
        return;
    }
    _overlay->setHidden(true);
    if (!_down && PressShade::endsInside(touch.locationInView(this), bounds().size)) {
        // The target may release this view (a wizard closing itself): keep it alive for the call.
        auto keepAlive = sharedSelf();
        _target.send(*this);
        return;
    }
    kit::ImageView::touchesEnded(touch);
}

void TouchImageView::touchesCancelled(const kit::Touch& touch)
{
    if (!_target.isSet()) {
        kit::ImageView::touchesCancelled(touch);
        return;
    }
    _overlay->setHidden(true);
    kit::ImageView::touchesCancelled(touch);
}

void TouchImageView::layoutSubviews()
{
    _overlay->setFrame({ { 0, 0 }, bounds().size });
}

} // namespace veltrane
