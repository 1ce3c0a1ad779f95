#include "Contacts/VCardContentLine.h"

#include "Contacts/VCardDecoding.h"
#include "Contacts/VCardText.h"

#include <algorithm>

namespace veltrane {

namespace {

    struct PhysicalLine {
        std::string_view text;
        int number;
    };

    // Lines whatever ends them: CRLF, LF, CR CR LF or a bare CR. Empty lines are kept (one ends
    // a quoted-printable value whose last line has a soft break); the line number counts the
    // breaks as an editor shows them.
    std::vector<PhysicalLine> physicalLines(std::string_view text)
    {
        std::vector<PhysicalLine> lines;
        int number = 1;
        std::size_t start = 0;
        while (start < text.size()) {
            auto end = text.find_first_of("\r\n", start);
            if (end == std::string_view::npos)
                end = text.size();
            lines.push_back({ text.substr(start, end - start), number });
            if (end == text.size())
                break;
            // One break: CR CR LF (a Windows program's CRLF written again), CRLF, LF or CR.
            std::size_t next = end;
            if (text.substr(end, 3) == "\r\r\n")
                next += 3;
            else if (text.substr(end, 2) == "\r\n")
                next += 2;
            else
                next += 1;
            ++number;
            start = next;
        }
        return lines;
    }

    bool isQuotedPrintableHead(std::string_view line)
    {
        auto colon = line.find(':');
        return colon != std::string_view::npos
            && VCardText::upper(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
    }

    struct LogicalLine {
        std::string text;
        int number;
    };

    // Folds undone (a line starting with a space or tab continues the previous one), and the soft
    // breaks of quoted-printable values (a value line ending in "=" goes on in the next line,
    // unless that line is empty: the value ended there).
    std::vector<LogicalLine> logicalLines(std::string_view text)
    {
        std::vector<LogicalLine> lines;
        bool softBreak = false;
        for (const auto& physical : physicalLines(text)) {
            auto line = physical.text;
            if (line.empty()) {
                softBreak = false;
                continue;
            }
            if (softBreak && !lines.empty()) {
                lines.back().text.append(line);
            } else if ((line.front() == ' ' || line.front() == '\t') && !lines.empty()) {
                lines.back().text.append(line.substr(1));
            } else {
                lines.push_back({ std::string(line), physical.number });
            }
            auto& current = lines.back().text;
            softBreak = !current.empty() && current.back() == '=' && isQuotedPrintableHead(current);
            if (softBreak)
                current.pop_back();
        }
        return lines;
    }

    void addParameter(VCardContentLine& content, const std::string& parameter)
    {
        auto equals = parameter.find('=');
        if (equals == std::string::npos) {
            // vCard 2.1's bare parameters: "TEL;CELL", "ADR;QUOTED-PRINTABLE", "PHOTO;JPEG;B".
            auto bare = VCardText::upper(parameter);
            if (bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "B" || bare == "8BIT" || bare == "7BIT")
                content.encoding = bare;
            else if (!bare.empty())
                content.types.push_back(bare);
            return;
        }
        auto key = VCardText::upper(parameter.substr(0, equals));
        std::string value = parameter.substr(equals + 1);
        bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
        if (quoted)
            value = value.substr(1, value.size() - 2);
        if (key == "TYPE") {
            // Type names are case-blind; a quoted one is a label of its own, kept as written.
            for (auto& type : quoted ? std::vector<std::string> { value } : VCardText::splitEscaped(value, ','))
                if (!type.empty())
                    content.types.push_back(quoted ? type : VCardText::upper(type));
        } else if (key == "ENCODING") {
            content.encoding = VCardText::upper(value);
        } else if (key == "CHARSET") {
            content.charset = value;
        } else if (key == "VALUE") {
            content.valueType = VCardText::upper(value);
        } else if (key == "X-SERVICE-TYPE") {
            content.serviceType = value;
        }
    }

} // namespace

std::optional<VCardContentLine> VCardContentLine::parse(const std::string& line, int number)
{
    // The value starts at the first colon outside a quoted parameter value.
    bool quoted = false;
    std::size_t colon = std::string::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string::npos)
        return std::nullopt;
    VCardContentLine content;
    content.line = number;
    content.value = line.substr(colon + 1);
    // Parameters split on semicolons outside quotes.
    std::vector<std::string> head(1);
    quoted = false;
    for (std::size_t i = 0; i < colon; ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        if (line[i] == ';' && !quoted)
            head.emplace_back();
        else
            head.back() += line[i];
    }
    content.name = VCardText::upper(head.front());
    if (auto dot = content.name.find('.'); dot != std::string::npos) {
        content.group = content.name.substr(0, dot); // "item1.TEL"
        content.name = content.name.substr(dot + 1);
    }
    for (std::size_t i = 1; i < head.size(); ++i)
        addParameter(content, head[i]);
    return content;
}

std::vector<VCardContentLine> VCardContentLine::linesOf(std::string_view text)
{
    std::vector<VCardContentLine> lines;
    for (const auto& logical : logicalLines(text))
        if (auto content = parse(logical.text, logical.number))
            lines.push_back(std::move(*content));
    return lines;
}

std::string VCardContentLine::bytes() const
{
    return isQuotedPrintable() ? VCardDecoding::quotedPrintable(value) : value;
}

} // namespace veltrane
