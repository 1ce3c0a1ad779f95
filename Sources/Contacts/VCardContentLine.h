#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// One property of a vCard as written: group, upper-case name, the parameters the reader uses and
// the raw value (still encoded and escaped), with the line it began on.
struct VCardContentLine {
    std::string group;
    std::string name;
    std::vector<std::string> types;
    std::string encoding;
    std::string charset;
    std::string valueType;
    std::string serviceType; // X-SERVICE-TYPE of an IMPP address
    std::string value;
    int line = 0;

    // The content lines of `text`, folds and quoted-printable soft breaks undone; lines that are
    // no property (no colon) are left out.
    static std::vector<VCardContentLine> linesOf(std::string_view text);
    static std::optional<VCardContentLine> parse(const std::string& line, int number);

    bool isQuotedPrintable() const { return encoding == "QUOTED-PRINTABLE"; }
    bool isBase64() const { return encoding == "B" || encoding == "BASE64"; }
    // The value's bytes with quoted-printable undone (other values as they are).
    std::string bytes() const;
};

} // namespace veltrane
