/*
 * Finds the first ill-formed UTF-8 byte, and builds the validity check and the repair on that one
 * search. The search alternates between a fast skip over ASCII and ICU's decoder for each other
 * character.
 */
#include "Platform/Utf8Text.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

namespace veltrane {

namespace {

    // Most text is ASCII: skip it eight bytes at a time.
    std::size_t asciiPrefixLength(std::string_view bytes, std::size_t from)
    {
        // The top bit of each of the eight bytes; ASCII leaves them all clear.
        constexpr std::uint64_t highBits = 0x8080808080808080ull;
        std::size_t at = from;
        for (; at + 8 <= bytes.size(); at += 8) {
            std::uint64_t word;
            // Copying avoids a misaligned read, since the text may start at any address.
            std::memcpy(&word, bytes.data() + at, sizeof word);
            if (word & highBits)
                break;
        }
        // Finds the exact stop within a block that held a non-ASCII byte, and covers a tail
        // shorter than eight bytes.
        while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80)
            ++at;
        return at;
    }

} // namespace

std::size_t Utf8Text::validPrefixLength(std::string_view bytes)
{
    const auto* text = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t at = 0;
    while (at < bytes.size()) {
        at = asciiPrefixLength(bytes, at);
        if (at >= bytes.size())
            break;
        std::size_t start = at;
        UChar32 character = 0;
        // ICU's index type is 32 bits wide: walk long texts in windows.
        std::size_t window = std::min<std::size_t>(bytes.size() - start, 1u << 30);
        std::int32_t offset = 0;
        U8_NEXT(text + start, offset, static_cast<std::int32_t>(window), character);
        // ICU reports an ill-formed sequence as a negative value; the answer is where that
        // sequence starts, not where decoding gave up.
        if (character < 0)
            return start;
        at = start + static_cast<std::size_t>(offset);
    }
    return bytes.size();
}

bool Utf8Text::isValid(std::string_view bytes)
{
    return validPrefixLength(bytes) == bytes.size();
}

std::string Utf8Text::withReplacements(std::string_view bytes)
{
    std::size_t valid = validPrefixLength(bytes);
    if (valid == bytes.size())
        return std::string(bytes);
    std::string clean;
    clean.reserve(bytes.size() + 8);
    while (!bytes.empty()) {
        clean.append(bytes.substr(0, valid));
        if (valid == bytes.size())
            break;
        clean += "\xEF\xBF\xBD";
        // Drops just one bad byte and searches again. "a", 0xFF, "b" has a valid prefix of 1, so
        // "a" and the mark are added and "b" is left. A three-byte character cut after two bytes
        // gives two marks.
        bytes.remove_prefix(valid + 1);
        valid = validPrefixLength(bytes);
    }
    return clean;
}

} // namespace veltrane
