/*
 * Walks the raw bytes of an XML property list from one '<' to the next, building no tree, to
 * decide whether the text may go on to libplist and what has to be corrected around it. The scan
 * counts open containers and hands the text of integers, reals, dates and data to small checkers
 * that look at one value each. What it learns gathers in the returned object: integer rewrites by
 * byte offset, and dates in document order. The rewriting step must be given the very text that
 * was scanned, because the offsets point into it. Text that breaks off inside a tag ends the walk
 * without a reason, and the parser is left to refuse it.
 */
#include "Platform/PlistXmlScan.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace veltrane {

namespace {

    bool isXmlSpace(char character)
    {
        return character == ' ' || character == '\t' || character == '\n' || character == '\r';
    }

    bool isDigit(char character)
    {
        return character >= '0' && character <= '9';
    }

    std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && isXmlSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isXmlSpace(text.back()))
            text.remove_suffix(1);
        return text;
    }

    // A character reference to U+0000 ("&#0;", "&#x000;") would put a NUL into a key or a string.
    bool referencesNul(std::string_view xml)
    {
        // Skips the optional x and then the zeros, and a ';' right after them means the number was
        // zero. "&#x00;" is caught, while "&#10;" stops at the 1 and passes.
        for (std::size_t at = xml.find("&#"); at != std::string_view::npos; at = xml.find("&#", at + 2)) {
            std::size_t digit = at + 2;
            if (digit < xml.size() && (xml[digit] == 'x' || xml[digit] == 'X'))
                ++digit;
            while (digit < xml.size() && xml[digit] == '0')
                ++digit;
            if (digit < xml.size() && xml[digit] == ';')
                return true;
        }
        return false;
    }

    enum class Element { Other, Container, Integer, Real, Date, Data };

    // The match is exact and case-sensitive, as XML names are. Strings, keys, booleans and the
    // plist element all come back as Other, which the scan steps over.
    Element elementNamed(std::string_view name)
    {
        if (name == "dict" || name == "array")
            return Element::Container;
        if (name == "integer")
            return Element::Integer;
        if (name == "real")
            return Element::Real;
        if (name == "date")
            return Element::Date;
        if (name == "data")
            return Element::Data;
        return Element::Other;
    }

    // A decimal or 0x-hexadecimal integer with an optional sign, within what 64 bits hold: down to
    // -2^63 and up to 2^64 - 1. `leadingZeros` tells a decimal that libplist would read as octal.
    bool isIntegerText(std::string_view text, bool& leadingZeros)
    {
        // The sign is noted and taken off first, because from_chars reads no plus sign and, for an
        // unsigned type, no minus either. A second sign, as in "--5", therefore fails.
        bool negative = !text.empty() && text.front() == '-';
        if (!text.empty() && (text.front() == '-' || text.front() == '+'))
            text.remove_prefix(1);
        int base = 10;
        // At least one character must follow the prefix. A bare "0x" stays decimal, parsing stops
        // at the x, and the end check below refuses it.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            text.remove_prefix(2);
        }
        if (text.empty())
            return false;
        std::uint64_t magnitude = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
        // Stopping before the end is a failure too: "12abc" parses as 12 but leaves "abc" behind.
        if (error != std::errc() || end != text.data() + text.size())
            return false;
        // The magnitude may use all 64 bits when positive, but a negative number has to fit a
        // signed one: -9223372036854775808 passes and -9223372036854775809 does not.
        if (negative && magnitude > (std::uint64_t { 1 } << 63))
            return false;
        // A lone "0" is already in its shortest form and "00" is not. Hexadecimal is exempt, since
        // its prefix settles the base.
        leadingZeros = base == 10 && text.size() > 1 && text.front() == '0';
        return true;
    }

    // from_chars takes no leading plus, so it is dropped first. It does take "infinity" and "nan"
    // in either case, so the spellings PlistXmlWriter gives such numbers pass here.
    bool isRealText(std::string_view text)
    {
        if (!text.empty() && text.front() == '+')
            text.remove_prefix(1);
        if (text.empty())
            return false;
        double value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Out of range ("1e400") is a well-formed real that reads as infinity or zero.
        return end == text.data() + text.size() && (error == std::errc() || error == std::errc::result_out_of_range);
    }

    // Looks at the alphabet alone; the position of '=' and the number of characters are not
    // considered. Empty text passes as empty data.
    bool isDataText(std::string_view text)
    {
        for (char character : text) {
            bool base64 = (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z')
                || isDigit(character) || character == '+' || character == '/' || character == '=';
            if (!base64 && !isXmlSpace(character))
                return false;
        }
        return true;
    }

    // The caller must have checked that these characters exist and are digits. It is used for two
    // or four of them, so the int cannot overflow.
    int digitsValue(std::string_view text, std::size_t at, std::size_t count)
    {
        int value = 0;
        for (std::size_t index = at; index < at + count; ++index)
            value = value * 10 + (text[index] - '0');
        return value;
    }

    bool isLeapYear(int year)
    {
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    }

    // The month must already be known to lie in 1 to 12, as it indexes the table. dateOf tests the
    // month earlier in the same condition and relies on short-circuiting.
    int daysInMonth(int year, int month)
    {
        static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
    }

    // Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
    std::int64_t daysFromCivil(int year, int month, int day)
    {
        // The year is taken to begin in March, which puts the leap day at its end, so January and
        // February belong to the year before. 1970-01-01 becomes year 1969, era 4, year 369 of the
        // era, day 306: 4 * 146097 + 135080 - 719468 = 0.
        year -= month <= 2;
        // Division truncates toward zero, so negative years are shifted to round down. January of
        // year 0 counts as year -1, which has to land in era -1 as its year 399.
        const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
        const std::int64_t yearOfEra = year - era * 400;
        const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        return era * 146097 + dayOfEra - 719468;
    }

    // "YYYY-MM-DDTHH:MM:SSZ", with an optional fraction of a second before the Z.
    std::optional<PlistXmlScan::DateText> dateOf(std::string_view text)
    {
        static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd";
        // The shape is 19 characters and the Z makes 20. This length test is what lets the loop
        // below index the text freely.
        if (text.size() < shape.size() + 1 || text.back() != 'Z')
            return std::nullopt;
        for (std::size_t at = 0; at < shape.size(); ++at)
            if (shape[at] == 'd' ? !isDigit(text[at]) : text[at] != shape[at])
                return std::nullopt;
        auto fractionText = text.substr(shape.size(), text.size() - shape.size() - 1);
        double fraction = 0;
        if (!fractionText.empty()) {
            // A point needs at least one digit after it, so "12:00:00.Z" is refused.
            if (fractionText.size() < 2 || fractionText.front() != '.')
                return std::nullopt;
            // Digits are summed by place: ".25" gives 2 * 0.1 + 5 * 0.01. The fraction is kept
            // apart from the whole seconds, so a large count of seconds does not cost it
            // precision.
            double scale = 0.1;
            for (char digit : fractionText.substr(1)) {
                if (!isDigit(digit))
                    return std::nullopt;
                fraction += (digit - '0') * scale;
                scale /= 10;
            }
        }
        int year = digitsValue(text, 0, 4), month = digitsValue(text, 5, 2), day = digitsValue(text, 8, 2);
        int hour = digitsValue(text, 11, 2), minute = digitsValue(text, 14, 2), second = digitsValue(text, 17, 2);
        // The shape only proved that these are digits. Here 2023-02-29 is refused, as are hour 24
        // and a leap second written as 60.
        if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59
            || second > 59)
            return std::nullopt;
        double whole
            = static_cast<double>(daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second);
        return PlistXmlScan::DateText { whole, fraction };
    }

    // "</name>", spaces allowed before the '>'.
    bool isClosingTag(std::string_view text, std::string_view name)
    {
        // The prefix test comes first because substr would throw on text shorter than two
        // characters. After the name only spaces and '>' may follow, so "</dates>" does not close
        // a date.
        if (!text.starts_with("</") || text.substr(2, name.size()) != name)
            return false;
        text.remove_prefix(2 + name.size());
        while (!text.empty() && isXmlSpace(text.front()))
            text.remove_prefix(1);
        return text.starts_with('>');
    }

    void fail(std::string* reason, std::string text)
    {
        if (reason)
            *reason = std::move(text);
    }

} // namespace

std::optional<PlistXmlScan> PlistXmlScan::scan(std::string_view xml, std::size_t maximumDepth, std::string* reason)
{
    // This runs over the whole text before any tag is looked at, so a NUL is refused even inside a
    // comment or character data.
    if (std::memchr(xml.data(), '\0', xml.size()) || referencesNul(xml)) {
        fail(reason, "not a property list: it holds a NUL character");
        return std::nullopt;
    }
    PlistXmlScan found;
    bool anyFraction = false;
    std::size_t depth = 0;
    std::size_t at = 0;
    while (at < xml.size()) {
        const void* next = std::memchr(xml.data() + at, '<', xml.size() - at);
        if (!next)
            break;
        std::size_t open = static_cast<const char*>(next) - xml.data();
        auto rest = xml.substr(open + 1);
        // Comments and character data may hold anything, tags included.
        if (rest.starts_with("!--") || rest.starts_with("![CDATA[")) {
            std::size_t close = xml.find(rest[1] == '-' ? "-->" : "]]>", open);
            if (close == std::string_view::npos)
                break; // cut short: libplist refuses it
            // Both terminators are three characters long. Going on after them keeps a "<dict>"
            // inside a comment from being counted as a level.
            at = close + 3;
            continue;
        }
        bool closing = rest.starts_with('/');
        if (closing)
            rest.remove_prefix(1);
        // Most tags are keys and strings, and most closing tags end them: only the containers
        // (a, d) and the checked values (i, r, d) need a closer look.
        char first = rest.empty() ? '\0' : rest.front();
        if (first != 'a' && first != 'd' && (closing || (first != 'i' && first != 'r'))) {
            at = open + 1;
            // A key's or a string's text holds no '<' but in a comment or character data, so the
            // next tag is usually its closing one: step over both at once.
            if (!closing && (first == 'k' || first == 's')) {
                // If the next '<' does not open a closing tag, the position stays put, so the main
                // loop meets a comment or character data there and skips it properly.
                std::size_t next = xml.find('<', at);
                if (next != std::string_view::npos && next + 1 < xml.size() && xml[next + 1] == '/')
                    at = next + 2;
            }
            continue;
        }
        std::size_t nameLength = 0;
        while (nameLength < rest.size()
            && ((rest[nameLength] >= 'a' && rest[nameLength] <= 'z')
                || (rest[nameLength] >= 'A' && rest[nameLength] <= 'Z')))
            ++nameLength;
        std::size_t tagEnd = xml.find('>', open);
        if (tagEnd == std::string_view::npos)
            break;
        // The name must end at '>', '/' or a space. Otherwise a longer name such as "data1" would
        // be cut to its letters and checked as data.
        Element element = nameLength < rest.size()
                && (rest[nameLength] == '>' || rest[nameLength] == '/' || isXmlSpace(rest[nameLength]))
            ? elementNamed(rest.substr(0, nameLength))
            : Element::Other;
        bool selfClosing = xml[tagEnd - 1] == '/';
        at = tagEnd + 1;
        if (element == Element::Other)
            continue;
        if (element == Element::Container) {
            if (closing) {
                // A stray closing tag at depth zero must not wrap the unsigned count, which would
                // make the next opening tag look too deep or hide real nesting.
                depth -= depth > 0;
            } else if (!selfClosing && ++depth > maximumDepth) {
                fail(reason, "not a property list: nested too deeply");
                return std::nullopt;
            }
            continue;
        }
        if (closing)
            continue;
        auto name = rest.substr(0, nameLength);
        // A self-closing tag has empty content that ends where it begins. For the others the
        // content runs to the next '<', whatever that turns out to be.
        std::size_t contentEnd = selfClosing ? tagEnd + 1 : xml.find('<', at);
        if (contentEnd == std::string_view::npos)
            break;
        if (selfClosing && element == Element::Data)
            continue; // empty data
        // The content must be followed directly by its own closing tag, so a child element or a
        // comment inside a value is refused. A self-closing integer, real or date fails here as
        // well; self-closing data has already been let through.
        bool closedRight = !selfClosing && isClosingTag(xml.substr(contentEnd), name);
        auto content = trimmed(xml.substr(at, contentEnd - at));
        bool leadingZeros = false;
        std::optional<DateText> date;
        bool wellFormed = closedRight;
        if (wellFormed && element == Element::Integer)
            wellFormed = isIntegerText(content, leadingZeros);
        else if (wellFormed && element == Element::Real)
            wellFormed = isRealText(content);
        else if (wellFormed && element == Element::Data)
            wellFormed = isDataText(content);
        else if (wellFormed && element == Element::Date)
            wellFormed = (date = dateOf(content)).has_value();
        if (!wellFormed) {
            fail(reason, "not a property list: a malformed <" + std::string(name) + "> value");
            return std::nullopt;
        }
        if (leadingZeros) {
            // Keeps the sign, drops the zeros and leaves at least one digit: "-007" becomes "-7"
            // and "000" becomes "0". With zeros alone the search finds nothing, and the minimum
            // picks the last digit.
            std::string canonical(content.substr(0, content.front() == '-' || content.front() == '+'));
            auto digits = content.substr(canonical.size());
            std::size_t firstSignificant = std::min(digits.find_first_not_of('0'), digits.size() - 1);
            canonical += digits.substr(firstSignificant);
            // The offset is that of the trimmed content, so surrounding spaces survive. Entries
            // are added in document order, which the copying in rewritten depends on.
            found._rewrites.push_back(Rewrite {
                static_cast<std::size_t>(content.data() - xml.data()), content.size(), std::move(canonical) });
        }
        if (date) {
            anyFraction = anyFraction || date->fraction != 0;
            // Dates without a fraction are stored too, so that an entry's place in the list
            // matches the date's place in the document.
            found._dates.push_back(*date);
        }
        // Resumes on the '<' of the closing tag, which the next round passes over as closing.
        at = contentEnd;
    }
    if (!anyFraction)
        found._dates.clear();
    return found;
}

// Copies the stretches between rewrites and puts the new digits in the gaps. For
// "<integer>010</integer>" the rewrite has offset 9 and length 3, giving the first nine
// characters, "10" and then the rest. A rewrite only removes zeros, so the reserved size is
// enough.
std::string PlistXmlScan::rewritten(std::string_view xml) const
{
    std::string text;
    text.reserve(xml.size());
    std::size_t copied = 0;
    for (const auto& rewrite : _rewrites) {
        text.append(xml.substr(copied, rewrite.offset - copied));
        text += rewrite.text;
        copied = rewrite.offset + rewrite.length;
    }
    text.append(xml.substr(copied));
    return text;
}

} // namespace veltrane
