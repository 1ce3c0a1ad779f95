#pragma once

#include <string>
#include <string_view>

namespace veltrane {

class UrlEncoding {
public:
    // Percent-encodes every byte but the unreserved ones (letters, digits, "-._~"), so the text
    // stays one query value whatever it holds.
    static std::string encodeQueryValue(std::string_view text);
    // The same for one segment of a path: "/", "?", "#", "%" and spaces are escaped too, so a file
    // name stays one segment and reaches the server as it is named.
    static std::string encodePathSegment(std::string_view text) { return encodeQueryValue(text); }
    // Decodes %XX escapes (and "+" as a space when `plusIsSpace`); malformed escapes stay as typed.
    static std::string decode(std::string_view text, bool plusIsSpace = false);
};

} // namespace veltrane
