#pragma once

#include "Platform/PlistValue.h"

#include <cstddef>
#include <optional>
#include <string>

namespace veltrane {

// Writes a value as an XML property list in the platform's layout (its header, one tab per level,
// reals to 17 significant digits). What it writes is always well-formed: a carriage return goes
// out as "&#13;" so that it reads back as itself; a control character XML 1.0 cannot carry at all
// refuses the whole value (as other property-list writers refuse it) rather than be written raw.
class PlistXmlWriter {
public:
    // Nothing (and the reason) when the value nests deeper than `maximumDepth` or holds a text
    // XML cannot carry.
    static std::optional<std::string> write(const PlistValue& value, std::size_t maximumDepth, std::string* error);
};

} // namespace veltrane
