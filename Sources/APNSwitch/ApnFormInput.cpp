/*
 * Turns the text typed in an APN form into a record ready to save, or into the message of the
 * first check that fails. The typed values are laid over the starting record, and that merged
 * record is checked, so fields nobody touched are checked too. Encoding is tested first, then the
 * description and APN are trimmed and required, the port gets its default, and the stricter
 * character checks come last. Calls share no state except one compiled pattern.
 */
#include "APNSwitch/ApnFormInput.h"

#include "APNSwitch/ApnStore.h"
#include "APNSwitch/TextChecks.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>
#include <mutex>

namespace veltrane {

namespace {

    const icu::RegexPattern* chinesePattern()
    {
        static std::once_flag once;
        static std::unique_ptr<icu::RegexPattern> pattern;
        // Compiled once, even when threads race here; a failed compile leaves the pointer null for
        // good, and callers must test for it.
        std::call_once(once, [] {
            UErrorCode status = U_ZERO_ERROR;
            UParseError parseError {};
            pattern.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8("[一-龥]"), parseError, status));
            if (U_FAILURE(status))
                pattern.reset();
        });
        return pattern.get();
    }

    bool isStorableText(const std::string& text)
    {
        if (!isValidUtf8(text))
            return false;
        for (auto separator : ApnSeparator::all)
            if (text.find(separator) != std::string::npos)
                return false;
        icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
        // Moves by code point, not by UTF-16 unit: a character above U+FFFF takes two units, so
        // the index advances by 2.
        for (int32_t index = 0; index < unicode.length(); index = unicode.moveIndex32(index, 1)) {
            UChar32 character = unicode.char32At(index);
            // XML has no way to carry C0 controls or the two non-characters, escaped or not.
            if (character < 0x20 || character == 0x7F || character == 0xFFFE || character == 0xFFFF)
                return false;
        }
        return true;
    }

} // namespace

std::string ApnFormInput::trimmed(const std::string& text)
{
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    int32_t start = 0;
    int32_t end = unicode.length();
    while (start < end && u_isUWhiteSpace(unicode.char32At(start)))
        start = unicode.moveIndex32(start, 1);
    // `end` is exclusive, so the character tested is the one before it. For " ab " start stops at
    // 1 and end at 3, leaving "ab"; all-blank text gives an empty string.
    while (end > start && u_isUWhiteSpace(unicode.char32At(unicode.moveIndex32(end, -1))))
        end = unicode.moveIndex32(end, -1);
    std::string result;
    unicode.tempSubStringBetween(start, end).toUTF8String(result);
    return result;
}

bool ApnFormInput::containsChinese(const std::string& text)
{
    auto pattern = chinesePattern();
    // Without a pattern the text counts as having no Chinese characters.
    if (!pattern)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(unicode, status));
    return U_SUCCESS(status) && matcher->find(0, status) && U_SUCCESS(status);
}

std::variant<ApnInfo, std::string> ApnFormInput::validated(
    const std::map<int, std::string>& tempValues, Form form, ApnInfo record)
{
    // Tells a port that was cleared from one never touched: on the new-APN form an entry of ""
    // stays "", while no entry gives "0".
    bool portTyped = false;
    for (auto& [row, text] : tempValues) {
        switch (row) {
        case RowDesc:
            record.apnDesc = text;
            break;
        case RowApn:
            record.apn = text;
            break;
        case RowUser:
            record.user = text;
            break;
        case RowPwd:
            record.pwd = text;
            break;
        case RowIp:
            record.ip = text;
            break;
        case RowPort:
            record.port = text;
            portTyped = true;
            break;
        default:
            break; // rows past the port are not fields
        }
    }
    // Must run before trimming: the conversion to UTF-16 replaces malformed bytes with U+FFFD, so
    // trimmed text would pass as valid.
    for (auto* field : { &record.apnDesc, &record.apn, &record.user, &record.pwd, &record.ip, &record.port })
        if (!isValidUtf8(*field))
            return std::string(unstorableMessage);

    // Only the description and the APN are trimmed; the other fields keep their outer spaces.
    record.apnDesc = trimmed(record.apnDesc);
    if (record.apnDesc.empty())
        return std::string(missingDescMessage);
    record.apn = trimmed(record.apn);
    if (record.apn.empty())
        return std::string(missingApnMessage);

    // A port cleared on the new-APN form stays empty; the edit form always falls back to "0".
    if (form == Form::NewApn ? !portTyped : record.port.empty())
        record.port = "0";

    if (containsChinese(record.apn))
        return std::string(chineseApnMessage);
    if (!ApnStore::isSafeApn(record.apn))
        return std::string(unsafeApnMessage);
    // Runs after trimming, so a line break at the end of the APN is already gone, while one in the
    // user name is refused.
    for (auto* field : { &record.apnDesc, &record.apn, &record.user, &record.pwd, &record.ip, &record.port })
        if (!isStorableText(*field))
            return std::string(unstorableMessage);
    // Set whatever status the starting record had, so an edited record also comes out as "NO".
    record.status = "NO";
    return record;
}

} // namespace veltrane
