/*
 * Checks text and property lists from outside before handlers use them. The parsing of a body
 * builds on the other checks: it parses, compares the root kind, then walks the tree and tests
 * each key and string. Nothing here keeps state, and a failure comes back as false or an empty
 * optional.
 */
#include "DevServer/InputChecks.h"

#include <charconv>

namespace veltrane::devserver {

// Reads one sequence at a time: the lead byte gives the length and the top bits, and each
// continuation byte adds six more. Empty text is valid.
bool InputChecks::isValidUtf8(std::string_view text)
{
    size_t index = 0;
    while (index < text.size()) {
        auto lead = static_cast<unsigned char>(text[index]);
        size_t length = 0;
        std::uint32_t codePoint = 0;
        if (lead < 0x80) {
            ++index;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before the loop below could read
        // past it.
        if (index + length > text.size())
            return false;
        for (size_t offset = 1; offset < length; ++offset) {
            auto continuation = static_cast<unsigned char>(text[index + offset]);
            if ((continuation & 0xC0) != 0x80)
                return false;
            // For the bytes C3 A9, the lead leaves 3, and 3 shifted by six is 192; adding 41 gives
            // 233, which is U+00E9.
            codePoint = (codePoint << 6) | (continuation & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t smallest[5] = { 0, 0, 0x80, 0x800, 0x10000 };
        // The bytes C0 AF decode to 0x2F, below the 0x80 that two bytes must reach, so they are
        // refused.
        if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        index += length;
    }
    return true;
}

// Calls itself for nested arrays and dictionaries, so its depth follows the nesting of the value.
// Kinds that hold no text pass.
bool InputChecks::hasValidUtf8(const PlistValue& value)
{
    if (const auto* text = value.stringIf())
        return isValidUtf8(*text);
    if (const auto* items = value.arrayIf()) {
        for (const auto& item : *items)
            if (!hasValidUtf8(item))
                return false;
    }
    if (const auto* entries = value.dictionaryIf()) {
        for (const auto& [key, item] : *entries)
            if (!isValidUtf8(key) || !hasValidUtf8(item))
                return false;
    }
    return true;
}

std::optional<std::int64_t> InputChecks::parseInteger(std::string_view text)
{
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Comparing the end refuses trailing text such as "12a"; a number beyond int64 shows up as an
    // error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// Writes the reason only on failure, so a caller may read it only when nothing is returned.
std::optional<PlistValue> InputChecks::parseBody(
    std::string_view body, PlistValue::Kind expectedRoot, std::string* reason)
{
    std::string parseError;
    auto value = PlistValue::parse(body, &parseError);
    if (!value) {
        *reason = "body is not a property list";
        return std::nullopt;
    }
    if (value->kind() != expectedRoot) {
        *reason = expectedRoot == PlistValue::Kind::Dictionary ? "property list root must be a dictionary"
                                                               : "property list root must be an array";
        return std::nullopt;
    }
    if (!hasValidUtf8(*value)) {
        *reason = "property list holds text that is not UTF-8";
        return std::nullopt;
    }
    return value;
}

} // namespace veltrane::devserver
