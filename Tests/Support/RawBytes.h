#pragma once

#include <string>

namespace veltrane::testsupport {

// Our property-list writer turns bytes that are no UTF-8 into replacement characters, so a test
// that needs a malformed body writes a marker and puts the raw bytes in its place.
inline std::string withRawBytes(std::string text, const std::string& marker, const std::string& bytes)
{
    text.replace(text.find(marker), marker.size(), bytes);
    return text;
}

} // namespace veltrane::testsupport
