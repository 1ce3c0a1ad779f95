#pragma once

#include <cstddef>
#include <string_view>

namespace veltrane {

// One look over a binary property list before libplist reads it. libplist 2.2 walks nested
// containers by recursion with no limit of its own and stops at a NUL inside a text with an
// assertion; this check refuses both, and a table that points outside the file, first. It costs
// one pass over the objects: each container's depth is worked out once, however often it is
// referred to.
class PlistBinaryCheck {
public:
    static bool isReadable(std::string_view bytes, std::size_t maximumDepth);
};

} // namespace veltrane
