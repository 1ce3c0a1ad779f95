/*
 * Undoes the encodings of vCard values, giving bytes or UTF-8 text, and writes bytes back as
 * base64. For text, quotedPrintable comes before toUtf8, because a charset describes the bytes
 * left once the encoding is undone. Every way out of toUtf8 runs through cleanUtf8, so its callers
 * may count on valid UTF-8 without NUL. No state is kept between calls, and base64 alone can
 * refuse its input; the other functions carry malformed text along as well as they can.
 */
#include "Contacts/VCardDecoding.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>

namespace veltrane {

namespace {

    int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    }

    std::string upper(std::string_view text)
    {
        std::string result(text);
        std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::toupper(c); });
        return result;
    }

    // The length of the valid UTF-8 sequence at `at`, or 0.
    std::size_t validSequenceAt(std::string_view text, std::size_t at)
    {
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        unsigned char lead = byte(at);
        // The high bits of the lead byte give the length: 0xE5 >> 4 is 0xE, so three bytes. A
        // continuation byte in lead position matches no case and gives 0.
        std::size_t length = lead < 0x80 ? 1
            : (lead >> 5) == 0x6         ? 2
            : (lead >> 4) == 0xE         ? 3
            : (lead >> 3) == 0x1E        ? 4
                                         : 0;
        if (length == 0 || at + length > text.size())
            return 0;
        for (std::size_t i = 1; i < length; ++i)
            if ((byte(at + i) & 0xC0) != 0x80)
                return 0;
        // The mask keeps the lead's payload: for E5 9B 9B, 0x7F >> 3 is 0x0F, which leaves 5, and
        // six bits from each following byte make 0x56DB.
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i)
            code = (code << 6) | (byte(at + i) & 0x3F);
        // Smallest code point that needs each length, indexed by length. A lower one is an
        // overlong form, such as C0 80 for U+0000.
        static constexpr std::uint32_t shortest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (code < shortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return 0;
        return length;
    }

} // namespace

std::string VCardDecoding::quotedPrintable(std::string_view value)
{
    std::string bytes;
    bytes.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A "=" without two hex digits after it is no escape and is copied as it stands: "a=zz"
        // stays "a=zz".
        if (value[i] == '=' && i + 2 < value.size()) {
            int high = hexDigit(value[i + 1]);
            int low = hexDigit(value[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        if (value[i] == '=' && i + 1 == value.size())
            break; // a soft break left at the very end
        bytes += value[i];
    }
    return bytes;
}

std::string VCardDecoding::cleanUtf8(std::string_view text)
{
    std::string clean;
    clean.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // NUL is a valid one-byte sequence, so it must be caught before validSequenceAt accepts
        // it.
        if (text[i] == '\0') {
            ++i;
            continue;
        }
        std::size_t length = validSequenceAt(text, i);
        if (length == 0) {
            clean += "\xEF\xBF\xBD";
            // Stepping one byte keeps a valid character right after a bad byte; a cut-off E5 9B
            // therefore gives two replacement characters.
            ++i;
            continue;
        }
        clean.append(text, i, length);
        i += length;
    }
    return clean;
}

std::string VCardDecoding::toUtf8(std::string_view bytes, std::string_view charset)
{
    auto name = upper(charset);
    if (name.empty() || name == "UTF-8" || name == "UTF8" || name == "US-ASCII")
        return cleanUtf8(bytes);
    // GB2312 and GBK text is GB18030 text; its converter reads the other two's every byte.
    if (name == "GB2312" || name == "GBK" || name == "CP936" || name == "EUC-CN")
        name = "GB18030";
    UErrorCode status = U_ZERO_ERROR;
    // Opened just to learn whether ICU knows the name; the conversion below takes the name, not
    // this converter.
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status) || !converter)
        return cleanUtf8(bytes);
    ucnv_close(converter);
    icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), name.c_str());
    std::string utf8;
    text.toUTF8String(utf8);
    return cleanUtf8(utf8);
}

std::optional<std::vector<std::uint8_t>> VCardDecoding::base64(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 3 / 4);
    // At most 12 low bits matter at a time, so older ones may shift out of the top. For "TQ==", 19
    // and 16 make 1232 in 12 bits; 1232 >> 4 is the byte 77, and the four bits left over are
    // dropped.
    std::uint32_t buffer = 0;
    int bits = 0;
    bool ended = false;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+' || c == '-')
            value = 62;
        else if (c == '/' || c == '_')
            value = 63;
        else if (c == '=') {
            // Padding is neither counted nor required; it only bars further digits, while white
            // space may still follow.
            ended = true;
            continue;
        } else if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        else
            return std::nullopt;
        if (ended)
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    return bytes;
}

std::string VCardDecoding::base64Encode(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes missing from the last group count as zero bits and their digits become "=": the
        // single byte 77 gives digits 19 and 16, then two pads, "TQ==".
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= bytes[i + 2];
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    return text;
}

} // namespace veltrane
