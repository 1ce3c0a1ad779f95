#pragma once

#include "Kit/Color.h"

namespace veltrane {

// Colours the shell's own screens share.
struct ShellColors {
    // The navy the Settings and About screens tint their bar with.
    static kit::Color barTint() { return kit::Color::rgb255(32, 40, 70); }
};

} // namespace veltrane
