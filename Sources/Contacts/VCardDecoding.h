#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// The value encodings of vCards as phones write them: quoted-printable, base64, and text in the
// charset a card names (converted through ICU); and the cleaning every text gets on its way in and
// out, so no invalid UTF-8 or NUL reaches the book or another program.
class VCardDecoding {
public:
    // "=E5=9B=9B" -> the bytes; a soft break ("=" at the end of a line) is joined by the reader.
    static std::string quotedPrintable(std::string_view value);
    // `bytes` in `charset` (UTF-8 when empty) as clean UTF-8; an unknown charset reads as UTF-8.
    static std::string toUtf8(std::string_view bytes, std::string_view charset);
    // Invalid sequences become U+FFFD, NUL characters are dropped.
    static std::string cleanUtf8(std::string_view text);
    // Nothing when the text is not base64 (white space inside is skipped).
    static std::optional<std::vector<std::uint8_t>> base64(std::string_view text);
    static std::string base64Encode(const std::vector<std::uint8_t>& bytes);
};

} // namespace veltrane
