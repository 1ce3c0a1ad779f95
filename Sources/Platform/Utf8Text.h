#pragma once

#include <string>
#include <string_view>

namespace veltrane {

// UTF-8 checks for text that crosses a file or the network. Ill-formed means what ICU's decoder
// refuses: stray continuation bytes, overlong forms, surrogates, values past U+10FFFF, cut sequences.
class Utf8Text {
public:
    static bool isValid(std::string_view bytes);
    // The text with each ill-formed byte replaced by U+FFFD; the same text when it is valid.
    static std::string withReplacements(std::string_view bytes);
    // Where the first ill-formed byte is; the size when there is none.
    static std::size_t validPrefixLength(std::string_view bytes);
};

} // namespace veltrane
