#pragma once

#include "Kit/Color.h"

#include <string_view>

namespace veltrane {

// A colour from a hexadecimal text: "#RRGGBB" (opaque), "#RRGGBBA" and "#RRGGBBAA" (opacity in
// hundredths, so it can exceed 1; the renderer clamps it when drawing). Any other length, and the
// empty text, give black.
kit::Color toUIColor(std::string_view text);

} // namespace veltrane
