#pragma once

#include <compare>

namespace veltrane::kit {

// A row in a section of a table.
struct IndexPath {
    int section = 0;
    int row = 0;
    auto operator<=>(const IndexPath&) const = default;
};

} // namespace veltrane::kit
