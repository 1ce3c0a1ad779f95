#pragma once

#include "Kit/View.h"

namespace veltrane {

// Removes every subview of `view` (a screen rebuilding its content from a new answer).
void removeSubviews(kit::View& view);

} // namespace veltrane
