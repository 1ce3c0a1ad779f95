#include "Contacts/VCard.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <optional>

namespace veltrane {

namespace {

    constexpr std::size_t foldWidth = 75;

    // Text values escape backslash, comma, semicolon and line breaks.
    std::string escapeText(const std::string& text)
    {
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
            case '\r':
                break;
            default:
                escaped += c;
            }
        }
        return escaped;
    }

    // Splits on unescaped `separator` and undoes the escapes of each part.
    std::vector<std::string> splitEscaped(std::string_view value, char separator)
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

    std::string unescapeText(std::string_view value)
    {
        std::string text;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) {
                char next = value[++i];
                text += (next == 'n' || next == 'N') ? '\n' : next;
            } else {
                text += value[i];
            }
        }
        return text;
    }

    std::string typeParameter(const std::string& label)
    {
        if (label.empty())
            return {};
        bool needsQuotes = label.find_first_of(":;,") != std::string::npos;
        std::string clean;
        for (char c : label)
            if (c != '"' && c != '\n' && c != '\r')
                clean += c;
        return ";TYPE=" + (needsQuotes ? "\"" + clean + "\"" : clean);
    }

    // Folds a content line at 75 octets without cutting a UTF-8 sequence.
    void appendLine(std::string& out, const std::string& line)
    {
        std::size_t start = 0;
        bool first = true;
        while (start < line.size()) {
            std::size_t width = first ? foldWidth : foldWidth - 1;
            std::size_t end = std::min(line.size(), start + width);
            while (end < line.size() && end > start + 1 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
                --end;
            out += first ? "" : " ";
            out.append(line, start, end - start);
            out += "\r\n";
            start = end;
            first = false;
        }
    }

    std::string dayText(PlistDate date)
    {
        auto seconds = static_cast<std::time_t>(std::floor(date.secondsSince1970));
        std::tm parts {};
        gmtime_r(&seconds, &parts);
        char text[40];
        std::snprintf(
            text, sizeof text, "%04d-%02d-%02d", (parts.tm_year + 1900) % 10000, parts.tm_mon + 1, parts.tm_mday);
        return text;
    }

    std::optional<PlistDate> parseDay(std::string_view text)
    {
        std::string digits;
        for (char c : text)
            if (std::isdigit(static_cast<unsigned char>(c)))
                digits += c;
            else if (c == 'T')
                break;
        if (digits.size() != 8)
            return std::nullopt;
        std::tm parts {};
        parts.tm_year = std::stoi(digits.substr(0, 4)) - 1900;
        parts.tm_mon = std::stoi(digits.substr(4, 2)) - 1;
        parts.tm_mday = std::stoi(digits.substr(6, 2));
        if (parts.tm_mon < 0 || parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31)
            return std::nullopt;
        return PlistDate { static_cast<double>(timegm(&parts)) };
    }

    std::string joinParts(const std::vector<std::string>& parts)
    {
        std::string joined;
        for (std::size_t i = 0; i < parts.size(); ++i)
            joined += (i ? ";" : "") + escapeText(parts[i]);
        return joined;
    }

    const char* const addressKeys[] = { kABPersonAddressStreetKey, kABPersonAddressCityKey, kABPersonAddressStateKey,
        kABPersonAddressZIPKey, kABPersonAddressCountryKey };

    std::string addressValue(const PlistValue& value)
    {
        std::vector<std::string> parts { "", "" }; // post-office box and extended address: not kept
        for (const char* key : addressKeys) {
            const auto* part = value.get(key);
            parts.push_back(part && part->isString() ? part->string() : std::string());
        }
        return joinParts(parts);
    }

    PlistDictionary addressFrom(std::string_view value)
    {
        auto parts = splitEscaped(value, ';');
        PlistDictionary address;
        for (std::size_t i = 0; i < std::size(addressKeys); ++i)
            if (i + 2 < parts.size() && !parts[i + 2].empty())
                address.append(addressKeys[i], PlistValue(parts[i + 2]));
        return address;
    }

    std::string instantMessageValue(const PlistValue& value)
    {
        const auto* service = value.get(kABPersonInstantMessageServiceKey);
        const auto* username = value.get(kABPersonInstantMessageUsernameKey);
        std::string serviceText = service && service->isString() ? service->string() : std::string();
        std::string user = username && username->isString() ? username->string() : std::string();
        return escapeText(serviceText) + ":" + escapeText(user);
    }

    PlistDictionary instantMessageFrom(std::string_view value)
    {
        auto text = unescapeText(value);
        auto colon = text.find(':');
        PlistDictionary entry;
        if (colon == std::string::npos) {
            entry.append(kABPersonInstantMessageUsernameKey, PlistValue(text));
        } else {
            if (colon > 0)
                entry.append(kABPersonInstantMessageServiceKey, PlistValue(text.substr(0, colon)));
            entry.append(kABPersonInstantMessageUsernameKey, PlistValue(text.substr(colon + 1)));
        }
        return entry;
    }

    void writeEntries(std::string& out, const AddressBookPerson& person, ABPropertyID property, const char* name)
    {
        for (const auto& entry : person.entries(property)) {
            std::string value;
            if (property == kABPersonAddressProperty)
                value = addressValue(entry.value);
            else if (property == kABPersonInstantMessageProperty)
                value = instantMessageValue(entry.value);
            else if (entry.value.isString())
                value = escapeText(entry.value.string());
            appendLine(out, name + typeParameter(entry.label) + ":" + value);
        }
    }

    void writeCard(std::string& out, const AddressBookPerson& person)
    {
        auto text = [&](ABPropertyID property) { return person.text(property); };
        appendLine(out, "BEGIN:VCARD");
        appendLine(out, "VERSION:3.0");
        appendLine(out,
            "N:"
                + joinParts({ text(kABPersonLastNameProperty), text(kABPersonFirstNameProperty),
                    text(kABPersonMiddleNameProperty), "", "" }));
        std::string formatted;
        for (auto property : { kABPersonFirstNameProperty, kABPersonMiddleNameProperty, kABPersonLastNameProperty })
            if (!text(property).empty())
                formatted += (formatted.empty() ? "" : " ") + text(property);
        appendLine(out, "FN:" + escapeText(formatted.empty() ? text(kABPersonOrganizationProperty) : formatted));
        if (person.value(kABPersonOrganizationProperty) || person.value(kABPersonDepartmentProperty)) {
            std::vector<std::string> organization { text(kABPersonOrganizationProperty) };
            if (person.value(kABPersonDepartmentProperty))
                organization.push_back(text(kABPersonDepartmentProperty));
            appendLine(out, "ORG:" + joinParts(organization));
        }
        const std::pair<ABPropertyID, const char*> singles[] = { { kABPersonJobTitleProperty, "TITLE" },
            { kABPersonNoteProperty, "NOTE" }, { kABPersonNicknameProperty, "NICKNAME" } };
        for (const auto& [property, name] : singles)
            if (person.value(property))
                appendLine(out, std::string(name) + ":" + escapeText(text(property)));
        if (const auto* birthday = person.value(kABPersonBirthdayProperty))
            appendLine(out, "BDAY:" + dayText(birthday->date()));
        writeEntries(out, person, kABPersonPhoneProperty, "TEL");
        writeEntries(out, person, kABPersonEmailProperty, "EMAIL");
        writeEntries(out, person, kABPersonURLProperty, "URL");
        writeEntries(out, person, kABPersonAddressProperty, "ADR");
        writeEntries(out, person, kABPersonInstantMessageProperty, "IMPP");
        appendLine(out, "END:VCARD");
    }

    // One content line: its upper-case name, the label from its TYPE parameter, and the raw value.
    struct ContentLine {
        std::string name;
        std::string label;
        std::string value;
    };

    std::optional<ContentLine> parseContentLine(const std::string& line)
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
        ContentLine content;
        content.value = line.substr(colon + 1);
        auto head = splitEscaped(line.substr(0, colon), ';');
        content.name = head.front();
        if (auto dot = content.name.find('.'); dot != std::string::npos)
            content.name = content.name.substr(dot + 1); // a group prefix ("item1.TEL")
        std::transform(content.name.begin(), content.name.end(), content.name.begin(),
            [](unsigned char c) { return std::toupper(c); });
        for (std::size_t i = 1; i < head.size(); ++i) {
            std::string parameter = head[i];
            auto equals = parameter.find('=');
            std::string key = parameter.substr(0, equals);
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
            if (key != "TYPE" || equals == std::string::npos || !content.label.empty())
                continue;
            std::string type = parameter.substr(equals + 1);
            if (type.size() >= 2 && type.front() == '"' && type.back() == '"')
                type = type.substr(1, type.size() - 2);
            else
                type = type.substr(0, type.find(','));
            content.label = type;
        }
        return content;
    }

    void addEntry(AddressBookPerson& person, ABPropertyID property, AddressBookEntry entry)
    {
        auto entries = person.entries(property);
        entries.push_back(std::move(entry));
        person.setEntries(property, std::move(entries));
    }

    void applyLine(AddressBookPerson& person, const ContentLine& line)
    {
        auto setText = [&](ABPropertyID property, const std::string& text) {
            if (!text.empty())
                person.setValue(property, PlistValue(text));
        };
        if (line.name == "N") {
            auto parts = splitEscaped(line.value, ';');
            parts.resize(std::max<std::size_t>(parts.size(), 3));
            setText(kABPersonLastNameProperty, parts[0]);
            setText(kABPersonFirstNameProperty, parts[1]);
            setText(kABPersonMiddleNameProperty, parts[2]);
        } else if (line.name == "ORG") {
            auto parts = splitEscaped(line.value, ';');
            setText(kABPersonOrganizationProperty, parts[0]);
            if (parts.size() > 1)
                setText(kABPersonDepartmentProperty, parts[1]);
        } else if (line.name == "TITLE") {
            setText(kABPersonJobTitleProperty, unescapeText(line.value));
        } else if (line.name == "NOTE") {
            setText(kABPersonNoteProperty, unescapeText(line.value));
        } else if (line.name == "NICKNAME") {
            setText(kABPersonNicknameProperty, unescapeText(line.value));
        } else if (line.name == "BDAY") {
            if (auto day = parseDay(line.value))
                person.setValue(kABPersonBirthdayProperty, PlistValue(*day));
        } else if (line.name == "TEL") {
            addEntry(person, kABPersonPhoneProperty, { line.label, PlistValue(unescapeText(line.value)) });
        } else if (line.name == "EMAIL") {
            addEntry(person, kABPersonEmailProperty, { line.label, PlistValue(unescapeText(line.value)) });
        } else if (line.name == "URL") {
            addEntry(person, kABPersonURLProperty, { line.label, PlistValue(unescapeText(line.value)) });
        } else if (line.name == "ADR") {
            addEntry(person, kABPersonAddressProperty, { line.label, PlistValue(addressFrom(line.value)) });
        } else if (line.name == "IMPP") {
            addEntry(
                person, kABPersonInstantMessageProperty, { line.label, PlistValue(instantMessageFrom(line.value)) });
        }
    }

    // Lines with their folds undone (a line starting with a space or tab continues the previous one).
    std::vector<std::string> unfoldedLines(std::string_view text)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start <= text.size()) {
            auto end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (!line.empty() && (line.front() == ' ' || line.front() == '\t') && !lines.empty())
                lines.back().append(line.substr(1));
            else
                lines.emplace_back(line);
            start = end + 1;
        }
        return lines;
    }

} // namespace

std::string VCard::write(const std::vector<AddressBookPerson>& people)
{
    std::string out;
    for (const auto& person : people)
        writeCard(out, person);
    return out;
}

std::vector<AddressBookPerson> VCard::parse(std::string_view text)
{
    std::vector<AddressBookPerson> people;
    if (text.size() > maximumBytes)
        return people;
    std::optional<AddressBookPerson> card;
    for (const auto& line : unfoldedLines(text)) {
        auto content = parseContentLine(line);
        if (!content)
            continue;
        std::string value = content->value;
        std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::toupper(c); });
        if (content->name == "BEGIN" && value == "VCARD") {
            card.emplace();
        } else if (content->name == "END" && value == "VCARD") {
            if (card)
                people.push_back(std::move(*card));
            card.reset();
        } else if (card) {
            applyLine(*card, *content);
        }
    }
    return people;
}

} // namespace veltrane
