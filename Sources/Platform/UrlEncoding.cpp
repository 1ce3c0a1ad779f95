/*
 * Percent-encodes text byte by byte and decodes it again, without looking at character boundaries.
 */
#include "Platform/UrlEncoding.h"

#include <cctype>

namespace veltrane {

std::string UrlEncoding::encodeQueryValue(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    // The unsigned type matters: a negative char would be invalid for isalnum and would give a
    // negative index into the hex table.
    for (unsigned char byte : text) {
        if (std::isalnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            encoded.push_back(static_cast<char>(byte));
        } else {
            // Two digits per byte, high half first: a space (0x20) becomes %20, never "+".
            encoded.push_back('%');
            encoded.push_back(hex[byte >> 4]);
            encoded.push_back(hex[byte & 15]);
        }
    }
    return encoded;
}

std::string UrlEncoding::decode(std::string_view text, bool plusIsSpace)
{
    auto hexValue = [](char digit) -> int {
        if (digit >= '0' && digit <= '9')
            return digit - '0';
        if (digit >= 'a' && digit <= 'f')
            return digit - 'a' + 10;
        if (digit >= 'A' && digit <= 'F')
            return digit - 'A' + 10;
        return -1;
    };
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        char current = text[index];
        if (current == '%') {
            // -1 stands for a digit that is missing or not hexadecimal, so an escape cut off at
            // the end is never read past the text.
            int high = index + 1 < text.size() ? hexValue(text[index + 1]) : -1;
            int low = index + 2 < text.size() ? hexValue(text[index + 2]) : -1;
            if (high >= 0 && low >= 0) {
                decoded.push_back(static_cast<char>(high * 16 + low));
                // Skips the two digits; the loop's own step passes the "%". Going straight on
                // keeps a decoded plus literal: %2B gives 2 * 16 + 11 = 43, "+", even when
                // plusIsSpace is set.
                index += 2;
                continue;
            }
        }
        decoded.push_back(plusIsSpace && current == '+' ? ' ' : current);
    }
    return decoded;
}

} // namespace veltrane
