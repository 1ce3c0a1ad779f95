/*
 * Translates between vCard notation and the address book's values: escaped text, labels, days,
 * address parts and messaging services. Most conversions come in pairs that share a table or a
 * convention, such as labelOfTypes with typesOfLabel and parseDay with dayText, so a change on one
 * side has to suit the other. The tables are built on first use and not changed afterwards;
 * lookups take the first match, which makes their order count. Text that fits no table is mostly
 * handed on as it is rather than lost.
 */
#include "Contacts/VCardText.h"

#include "Contacts/VCard.h"
#include "Contacts/VCardDecoding.h"
#include "Platform/AddressBookProperty.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <map>

namespace veltrane {

namespace {

    struct KnownLabel {
        const char* label;
        // labelOfTypes compares this whole list with a sorted one, so { "HOME", "FAX" } in this
        // order would never match.
        std::vector<std::string> types; // sorted
    };

    const std::vector<KnownLabel>& knownLabels()
    {
        static const std::vector<KnownLabel> labels {
            { kABPersonPhoneMobileLabel, { "CELL" } },
            { kABHomeLabel, { "HOME" } },
            { kABWorkLabel, { "WORK" } },
            { kABPersonPhoneHomeFAXLabel, { "FAX", "HOME" } },
            { kABPersonPhoneWorkFAXLabel, { "FAX", "WORK" } },
            { kABPersonPhonePagerLabel, { "PAGER" } },
            { kABPersonPhoneMainLabel, { "MAIN" } },
            { kABOtherLabel, { "OTHER" } },
        };
        return labels;
    }

    // Apple's built-in group labels, by the word between "_$!<" and ">!$_".
    const std::vector<std::pair<const char*, const char*>>& builtInGroupLabels()
    {
        static const std::vector<std::pair<const char*, const char*>> labels {
            { "Mobile", kABPersonPhoneMobileLabel },
            { "Home", kABHomeLabel },
            { "Work", kABWorkLabel },
            { "Other", kABOtherLabel },
            { "Main", kABPersonPhoneMainLabel },
            { "HomeFAX", kABPersonPhoneHomeFAXLabel },
            { "WorkFAX", kABPersonPhoneWorkFAXLabel },
            { "Pager", kABPersonPhonePagerLabel },
            { "HomePage", kABPersonHomePageLabel },
            { "Anniversary", kABPersonAnniversaryLabel },
        };
        return labels;
    }

    // Types that say nothing a label would: the default kind of a phone or an e-mail address.
    bool isDefaultType(const std::string& type, const std::string& property)
    {
        return (property == "TEL" && type == "VOICE") || (property == "EMAIL" && type == "INTERNET");
    }

    // Lower case fails, so a label such as "Home" is not taken for a type; an empty token fails as
    // well.
    bool isTypeToken(std::string_view token)
    {
        return !token.empty() && std::all_of(token.begin(), token.end(), [](unsigned char c) {
            return std::isupper(c) || std::isdigit(c) || c == '-';
        });
    }

    std::optional<PlistDate> dayOf(int year, int month, int day)
    {
        if (month < 1 || month > 12 || day < 1 || day > 31)
            return std::nullopt;
        std::tm parts {};
        // std::tm counts years from 1900 and months from 0. timegm reads the parts as UTC, as
        // dayText does on the way back, so the machine's time zone can't move the day.
        parts.tm_year = year - 1900;
        parts.tm_mon = month - 1;
        parts.tm_mday = day;
        return PlistDate { static_cast<double>(timegm(&parts)) };
    }

    struct Service {
        const char* name;
        const char* scheme;
        std::vector<const char*> properties;
    };

    const std::vector<Service>& services()
    {
        static const std::vector<Service> known {
            { kABPersonInstantMessageServiceAIM, "aim", { "X-AIM" } },
            { kABPersonInstantMessageServiceICQ, "icq", { "X-ICQ" } },
            { kABPersonInstantMessageServiceJabber, "xmpp", { "X-JABBER", "X-XMPP" } },
            { kABPersonInstantMessageServiceMSN, "msnim", { "X-MSN" } },
            { kABPersonInstantMessageServiceYahoo, "ymsgr", { "X-YAHOO" } },
            { kABPersonInstantMessageServiceGoogleTalk, "gtalk", { "X-GOOGLE-TALK", "X-GTALK" } },
            { kABPersonInstantMessageServiceSkype, "skype", { "X-SKYPE", "X-SKYPE-USERNAME" } },
            { kABPersonInstantMessageServiceQQ, "x-im", { "X-QQ" } },
            { kABPersonInstantMessageServiceGaduGadu, "x-im", { "X-GADUGADU" } },
        };
        return known;
    }

} // namespace

std::string VCardText::upper(std::string_view text)
{
    std::string result(text);
    // The lambda takes unsigned char because toupper is undefined for negative values, which bytes
    // past 0x7F can be in a plain char.
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::toupper(c); });
    return result;
}

bool VCardText::startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && upper(text.substr(0, prefix.size())) == upper(prefix);
}

std::string VCardText::escape(const std::string& raw)
{
    // Cleaning comes first so the result is valid UTF-8. The loop can then go byte by byte, since
    // the bytes of a longer sequence are all 0x80 or above and never look like a character to
    // escape.
    auto text = VCardDecoding::cleanUtf8(raw);
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case ',':
            escaped += "\\,";
            break;
        case ';':
            escaped += "\\;";
            break;
        case '\n':
            escaped += "\\n";
            break;
        // Dropped because the "\n" of a CR LF pair already writes the line break.
        case '\r':
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Splits and unescapes in one pass, because after unescaping a separator in the text would look
// like a real one: "a\;b;c" gives "a;b" and "c". An empty value gives one empty part, and a lone
// backslash at the end is kept.
std::vector<std::string> VCardText::splitEscaped(std::string_view value, char separator)
{
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            parts.back() += (next == 'n' || next == 'N') ? '\n' : next;
        } else if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

std::string VCardText::unescape(std::string_view value)
{
    // NUL serves as a separator that cleaned text can't contain, so the first part is the whole
    // value. Text that skipped cleanUtf8 would be cut at its first NUL.
    return splitEscaped(value, '\0').front();
}

std::string VCardText::labelOfTypes(const std::vector<std::string>& types, const std::string& property)
{
    std::vector<std::string> meaningful;
    for (const auto& type : types)
        if (!isDefaultType(upper(type), property))
            meaningful.push_back(upper(type));
    // Sorting makes the order on the card irrelevant and lets unique remove repeats: "home" and
    // "FAX" become { "FAX", "HOME" }, the home fax label.
    std::sort(meaningful.begin(), meaningful.end());
    meaningful.erase(std::unique(meaningful.begin(), meaningful.end()), meaningful.end());
    if (meaningful.empty())
        return {};
    for (const auto& known : knownLabels())
        if (known.types == meaningful)
            return known.label;
    // Without a match the types are kept as written, default ones included: CELL, WORK and VOICE
    // give "CELL,WORK,VOICE", which typesOfLabel can return unchanged.
    std::string joined;
    for (const auto& type : types)
        joined += (joined.empty() ? "" : ",") + type;
    return joined;
}

std::optional<std::string> VCardText::typesOfLabel(const std::string& label)
{
    for (const auto& known : knownLabels()) {
        if (label != known.label)
            continue;
        std::string joined;
        for (const auto& type : known.types)
            joined += (joined.empty() ? "" : ",") + type;
        return joined;
    }
    // A label made only of type tokens can be written as types again. Any other, the empty label
    // among them, gives nothing, as types can't express it.
    auto tokens = splitEscaped(label, ',');
    if (std::all_of(tokens.begin(), tokens.end(), [](const std::string& token) { return isTypeToken(token); }))
        return label;
    return std::nullopt;
}

std::string VCardText::groupLabel(const std::string& text)
{
    // The two markers take four characters each; the length test also keeps size() - 8 from
    // wrapping around.
    if (text.rfind("_$!<", 0) != 0 || text.size() < 8 || text.compare(text.size() - 4, 4, ">!$_") != 0)
        return text;
    std::string inner = upper(text.substr(4, text.size() - 8));
    for (const auto& [word, label] : builtInGroupLabels())
        if (upper(word) == inner)
            return label;
    // A word outside the table loses its markers: "_$!<Spouse>!$_" becomes "Spouse".
    return text.substr(4, text.size() - 8);
}

std::string VCardText::groupLabelOf(const std::string& label)
{
    // Only built-in labels get the markers back; one like "Spouse" is returned bare.
    for (const auto& [word, known] : builtInGroupLabels())
        if (label == known)
            return std::string("_$!<") + word + ">!$_";
    return label;
}

std::optional<PlistDate> VCardText::parseDay(std::string_view text)
{
    bool yearless = text.rfind("--", 0) == 0;
    std::string digits;
    // Separators are skipped and the time is cut off at "T", so "1985-04-12T00:00:00Z" and
    // "19850412" both leave 19850412. A time without the "T" adds digits and makes the text no
    // date.
    for (char c : yearless ? text.substr(2) : text)
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
        else if (c == 'T')
            break;
    // "--0412" has no year and is stored in the year reserved for that, which dayText recognises.
    if (yearless && digits.size() == 4)
        return dayOf(VCard::yearOfYearlessBirthdays, std::stoi(digits.substr(0, 2)), std::stoi(digits.substr(2, 2)));
    if (yearless || digits.size() != 8)
        return std::nullopt;
    return dayOf(std::stoi(digits.substr(0, 4)), std::stoi(digits.substr(4, 2)), std::stoi(digits.substr(6, 2)));
}

std::string VCardText::dayText(PlistDate date)
{
    // floor keeps times before 1970 on their own day: -0.5 becomes -1, still 31 December 1969,
    // where a plain cast would give 0 and the next day.
    auto seconds = static_cast<std::time_t>(std::floor(date.secondsSince1970));
    std::tm parts {};
    gmtime_r(&seconds, &parts);
    char text[40];
    // Any date in the reserved year is written without a year, in the form parseDay accepts.
    if (parts.tm_year + 1900 == VCard::yearOfYearlessBirthdays)
        std::snprintf(text, sizeof text, "--%02d%02d", parts.tm_mon + 1, parts.tm_mday);
    else
        std::snprintf(
            text, sizeof text, "%04d-%02d-%02d", (parts.tm_year + 1900) % 10000, parts.tm_mon + 1, parts.tm_mday);
    return text;
}

const std::array<const char*, 7>& VCardText::addressKeys()
{
    // The order is that of the components in ADR; addressFrom pairs the two by index and treats
    // the last key as the country.
    static const std::array<const char*, 7> keys { kABPersonAddressPOBoxKey, kABPersonAddressExtendedKey,
        kABPersonAddressStreetKey, kABPersonAddressCityKey, kABPersonAddressStateKey, kABPersonAddressZIPKey,
        kABPersonAddressCountryKey };
    return keys;
}

std::optional<std::string> VCardText::serviceOfProperty(std::string_view name)
{
    // The comparison is exact, so the name must already be upper case.
    for (const auto& service : services())
        for (const char* property : service.properties)
            if (name == property)
                return service.name;
    return std::nullopt;
}

std::string VCardText::serviceOfScheme(std::string_view scheme)
{
    // Schemes of no service in particular: the X-SERVICE-TYPE parameter names it, if anything does.
    auto name = upper(scheme);
    // These must return before the table is searched: "x-im" stands there for two services, and
    // the first would be taken for every such address.
    if (name == "X-IM" || name == "X-APPLE" || name == "IM")
        return {};
    for (const auto& service : services())
        if (upper(service.scheme) == name)
            return service.name;
    // An unknown scheme serves as the service name itself, so "QQ:12345" gives the service "QQ".
    return std::string(scheme);
}

std::string VCardText::schemeOfService(std::string_view service)
{
    for (const auto& known : services())
        if (service == known.name)
            return known.scheme;
    // The fallback scheme names no service, and serviceOfScheme reads it back as empty; the name
    // has to travel beside it.
    return "x-im";
}

} // namespace veltrane
