#pragma once

#include <string>
#include <string_view>

namespace veltrane {

class UrlEncoding {
public:
    // Percent-encodes every byte but the unreserved ones (letters, digits, "-._~"), so the text
    // stays one query value whatever it holds.
    static std::string encodeQueryValue(std::string_view text);
    // Decodes %XX escapes (and "+" as a space when `plusIsSpace`); malformed escapes stay as typed.
    static std::string decode(std::string_view text, bool plusIsSpace = false);
};

} // namespace veltrane
