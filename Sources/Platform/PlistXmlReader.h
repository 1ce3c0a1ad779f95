#pragma once

#include "Platform/PlistValue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// Reads XML property-list text into a value, through libxml2's streaming (SAX) parser: whatever
// encoding the document declares or marks (UTF-8 with or without a byte-order mark, UTF-16 either
// way round, Latin-1, the GB and Big5 families), character references and CDATA, and nothing that
// is not well-formed. Values are held to the forms a property list allows: integers decimal or
// 0x-hexadecimal (one wider than 64 bits reads as a real, and is logged), reals as C reads them,
// dates as PlistDateText, data as base64. Entity declarations are refused, as other property-list
// readers refuse them: they are the door to expansion bombs.
class PlistXmlReader {
public:
    static std::optional<PlistValue> read(std::string_view xml, std::size_t maximumDepth, std::string* error);
};

} // namespace veltrane
