#pragma once

#include "Kit/ImageView.h"

#include <memory>

namespace veltrane {

// The pressed-state shade of the tappable image views: black at 30 % opacity over the whole view,
// hidden until a finger is down.
class PressShade {
public:
    static std::shared_ptr<kit::ImageView> make(kit::Size size);
    // Whether a touch ending at `location` (view coordinates) counts as inside: edges included.
    static bool endsInside(kit::Point location, kit::Size size);
};

} // namespace veltrane
