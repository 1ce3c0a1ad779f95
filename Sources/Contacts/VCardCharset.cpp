/*
 * Settles text encodings with ICU at two levels. fileText looks at the whole file and converts it
 * only when a byte-order mark or the pattern of NUL bytes shows it to be Unicode; otherwise the
 * bytes stay as they are and the encoding stays empty. Bytes left undecided can then go to
 * legacyEncodingOf, which tries Chinese, then Cyrillic and Greek, and falls back to windows-1252.
 * No state is kept between calls, and the ICU handles are closed by their owning pointers on each
 * way out.
 */
#include "Contacts/VCardCharset.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <vector>

namespace veltrane {

namespace {

    // The lambda takes unsigned char because toupper is undefined for the negative values that
    // 8-bit characters can have as plain char.
    std::string upper(std::string_view text)
    {
        std::string result(text);
        std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::toupper(c); });
        return result;
    }

    struct ConverterCloser {
        void operator()(UConverter* converter) const { ucnv_close(converter); }
    };
    using Converter = std::unique_ptr<UConverter, ConverterCloser>;

    struct DetectorCloser {
        void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
    };

    // Bytes that do not fit the encoding become U+FFFD and are not reported, as ICU substitutes by
    // default.
    std::string utf8Of(std::string_view bytes, const char* encoding)
    {
        icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), encoding);
        std::string utf8;
        text.toUTF8String(utf8);
        return utf8;
    }

    // UTF-16 without a mark: its ASCII characters (every vCard's BEGIN:VCARD among them) carry a
    // NUL in their high byte, which no 8-bit vCard holds.
    const char* unmarkedUtf16(std::string_view bytes)
    {
        // At most 256 pairs are looked at, and fewer than four are too little to judge by.
        std::size_t pairs = std::min<std::size_t>(bytes.size(), 512) / 2;
        if (pairs < 4)
            return nullptr;
        std::size_t evenNuls = 0, oddNuls = 0;
        for (std::size_t i = 0; i < pairs; ++i) {
            evenNuls += bytes[2 * i] == '\0';
            oddNuls += bytes[2 * i + 1] == '\0';
        }
        // Both conditions are needed, so that a block of zeros matches neither order. In 256
        // pairs, little-endian takes at least 128 NULs in the odd bytes and at most 25 in the even
        // ones: "BE" is 42 00 45 00.
        if (oddNuls * 2 >= pairs && evenNuls * 10 < pairs)
            return "UTF-16LE";
        if (evenNuls * 2 >= pairs && oddNuls * 10 < pairs)
            return "UTF-16BE";
        return nullptr;
    }

    // Accepts more than punctuation: whatever belongs to no script of its own and is not a letter,
    // so fullwidth digits pass as well as "，".
    bool isCjkPunctuation(UChar32 c)
    {
        UErrorCode status = U_ZERO_ERROR;
        auto script = uscript_getScript(c, &status);
        return (script == USCRIPT_COMMON || script == USCRIPT_INHERITED) && !u_isalpha(c);
    }

    bool convertsWithoutFault(std::string_view bytes, const char* encoding)
    {
        UErrorCode status = U_ZERO_ERROR;
        Converter converter(ucnv_open(encoding, &status));
        if (U_FAILURE(status))
            return false;
        // By default ICU would replace a faulty byte and report success; the stop callback turns
        // the first one into a failure status.
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        // The single-byte code pages tried here give at most one unit for each byte, and the extra
        // unit holds the terminating NUL.
        std::vector<UChar> units(bytes.size() + 1);
        ucnv_toUChars(converter.get(), units.data(), static_cast<int32_t>(units.size()), bytes.data(),
            static_cast<int32_t>(bytes.size()), &status);
        return U_SUCCESS(status);
    }

    // The detector's verdict when it is a Cyrillic or Greek code page ranked above every Latin one.
    std::string detectedNonLatin(std::string_view bytes)
    {
        static constexpr std::array<const char*, 5> nonLatin { "windows-1251", "KOI8-R", "ISO-8859-5", "windows-1253",
            "ISO-8859-7" };
        static constexpr std::array<const char*, 6> latin { "ISO-8859-1", "windows-1252", "ISO-8859-2", "windows-1250",
            "ISO-8859-9", "windows-1254" };
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
        ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
        int32_t count = 0;
        // ICU calls do nothing once the status has failed, so the one test below also covers
        // opening the detector and setting its text. The matches belong to the detector and must
        // not be used after it closes.
        const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
        if (U_FAILURE(status))
            return {};
        // Matches come with the highest confidence first. Names in neither list are passed over:
        // Shift_JIS, windows-1251, ISO-8859-1 in that order gives windows-1251, provided the bytes
        // convert.
        for (int32_t i = 0; i < count; ++i) {
            std::string name = ucsdet_getName(matches[i], &status);
            if (U_FAILURE(status))
                return {};
            auto is = [&](const char* candidate) { return name == candidate; };
            if (std::any_of(latin.begin(), latin.end(), is))
                return {};
            if (std::any_of(nonLatin.begin(), nonLatin.end(), is) && convertsWithoutFault(bytes, name.c_str()))
                return name;
        }
        return {};
    }

} // namespace

VCardCharset::FileText VCardCharset::fileText(std::string_view bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t markLength = 0;
    const char* marked = ucnv_detectUnicodeSignature(
        bytes.data(), static_cast<int32_t>(std::min<std::size_t>(bytes.size(), 8)), &markLength, &status);
    if (U_SUCCESS(status) && marked) {
        std::string name = marked;
        // The mark is cut off before conversion; left in, it would become part of the first line's
        // name and hide its BEGIN.
        auto rest = bytes.substr(static_cast<std::size_t>(markLength));
        if (name == "UTF-8")
            return { std::string(rest), name };
        if (name.starts_with("UTF-16") || name.starts_with("UTF-32"))
            return { utf8Of(rest, marked), name };
    }
    if (const char* unmarked = unmarkedUtf16(bytes))
        return { utf8Of(bytes, unmarked), unmarked };
    return { std::string(bytes), {} };
}

bool VCardCharset::readsAsChinese(std::string_view bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open("GB18030", &status));
    if (U_FAILURE(status))
        return false;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const char* source = bytes.data();
    const char* end = bytes.data() + bytes.size();
    std::size_t wide = 0, common = 0;
    while (source < end) {
        const char* start = source;
        UChar32 c = ucnv_getNextUChar(converter.get(), &source, end, &status);
        if (U_FAILURE(status))
            return false;
        // The converter moves source past the bytes it used, so the difference is the character's
        // length. One-byte characters are no evidence either way.
        if (source - start == 1)
            continue;
        UErrorCode scriptStatus = U_ZERO_ERROR;
        if (uscript_getScript(c, &scriptStatus) != USCRIPT_HAN && !isCjkPunctuation(c))
            return false;
        ++wide;
        auto lead = static_cast<unsigned char>(start[0]);
        auto trail = static_cast<unsigned char>(start[1]);
        // GB2312's symbols and its 3755 most used characters, which names and addresses are written in.
        if (source - start == 2 && lead >= 0xA1 && lead <= 0xD7 && trail >= 0xA1)
            ++common;
    }
    // Text without wide characters is not taken for Chinese. The share of common ones turns away
    // other code pages that happen to form valid pairs: "Привет" in windows-1251 is CF F0, E8 E2,
    // E5 F2, where only the first pair is common, and 1 * 2 is less than 3.
    return wide > 0 && common * 2 >= wide;
}

std::string VCardCharset::legacyEncodingOf(std::string_view bytes)
{
    // Chinese has to be tried first, as detectedNonLatin would never name it.
    if (readsAsChinese(bytes))
        return "GB18030";
    if (auto detected = detectedNonLatin(bytes); !detected.empty())
        return detected;
    return "windows-1252";
}

bool VCardCharset::isKnown(std::string_view charset)
{
    // An empty name would open ICU's default converter.
    if (charset.empty())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // The name is copied because a string_view need not end in the NUL that ucnv_open expects.
    Converter converter(ucnv_open(std::string(charset).c_str(), &status));
    return U_SUCCESS(status) && converter;
}

bool VCardCharset::isUnicode(std::string_view charset)
{
    // Compared whole and without regard to case; UTF-16 is not among these names and so counts as
    // a charset of its own.
    auto name = upper(charset);
    return name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII";
}

} // namespace veltrane
