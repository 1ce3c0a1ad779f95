#pragma once

#include "Platform/PlistValue.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// The pieces of vCard text that reading and writing share: escapes, TYPE lists and labels, days,
// the components of an address and the names of messaging services.
class VCardText {
public:
    static std::string upper(std::string_view text);
    static bool startsWithNoCase(std::string_view text, std::string_view prefix);

    // Backslash, comma, semicolon and line breaks escaped; no NUL or invalid UTF-8 leaves the book.
    static std::string escape(const std::string& raw);
    // Splits on unescaped `separator` and undoes the escapes of each part.
    static std::vector<std::string> splitEscaped(std::string_view value, char separator);
    static std::string unescape(std::string_view value);

    // The label of an entry with these types: the book's own label when they name one (every
    // other type a default), else every type as written, comma-separated, so nothing is lost.
    static std::string labelOfTypes(const std::vector<std::string>& types, const std::string& property);
    // The TYPE list a label is written as; nothing for a label of the user's own (it goes out as
    // a group label).
    static std::optional<std::string> typesOfLabel(const std::string& label);
    // An X-ABLabel value: Apple's built-in labels ("_$!<Mobile>!$_") as the book's, others as written.
    static std::string groupLabel(const std::string& text);
    // The X-ABLabel a label is written as: the built-in form for the book's own labels.
    static std::string groupLabelOf(const std::string& label);

    // "19850301", "1985-03-01", "1985-03-01T00:00:00Z"; "--0301" or "--03-01" for no year.
    static std::optional<PlistDate> parseDay(std::string_view text);
    static std::string dayText(PlistDate date);

    // The seven components of ADR, in order: post-office box, extended address, street, city,
    // region, postal code, country.
    static const std::array<const char*, 7>& addressKeys();

    // The service an X- messaging property names ("X-QQ" -> "QQ"); nothing for other properties.
    static std::optional<std::string> serviceOfProperty(std::string_view name);
    // The service an IMPP address's scheme stands for ("xmpp" -> "Jabber"); empty for schemes of
    // no service ("x-im"), the scheme as written for one we do not know.
    static std::string serviceOfScheme(std::string_view scheme);
    // The scheme an IMPP address of that service is written with.
    static std::string schemeOfService(std::string_view service);
};

} // namespace veltrane
