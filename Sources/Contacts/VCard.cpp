#include "Contacts/VCard.h"

#include "Contacts/VCardDecoding.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <map>
#include <optional>

namespace veltrane {

namespace {

    constexpr std::size_t foldWidth = 75;

    std::string upper(std::string_view text)
    {
        std::string result(text);
        std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::toupper(c); });
        return result;
    }

    bool startsWithNoCase(std::string_view text, std::string_view prefix)
    {
        return text.size() >= prefix.size() && upper(text.substr(0, prefix.size())) == upper(prefix);
    }

    // Text values escape backslash, comma, semicolon and line breaks; no NUL or invalid UTF-8
    // leaves the book.
    std::string escapeText(const std::string& raw)
    {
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
        return splitEscaped(value, '\0').front();
    }

    // ---- Labels and TYPE lists ----

    struct KnownLabel {
        const char* label;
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

    // Types that say nothing a label would: the default kind of a phone or an e-mail address.
    bool isDefaultType(const std::string& type, const std::string& property)
    {
        return (property == "TEL" && type == "VOICE") || (property == "EMAIL" && type == "INTERNET");
    }

    // The label of an entry with these types: the book's own label when they name one (every
    // other type a default), else every type as written, comma-separated, so nothing is lost.
    std::string labelOfTypes(const std::vector<std::string>& types, const std::string& property)
    {
        std::vector<std::string> meaningful;
        for (const auto& type : types)
            if (!isDefaultType(upper(type), property))
                meaningful.push_back(upper(type));
        std::sort(meaningful.begin(), meaningful.end());
        meaningful.erase(std::unique(meaningful.begin(), meaningful.end()), meaningful.end());
        if (meaningful.empty())
            return {};
        for (const auto& known : knownLabels())
            if (known.types == meaningful)
                return known.label;
        std::string joined;
        for (const auto& type : types)
            joined += (joined.empty() ? "" : ",") + type;
        return joined;
    }

    bool isTypeToken(std::string_view token)
    {
        return !token.empty() && std::all_of(token.begin(), token.end(), [](unsigned char c) {
            return std::isupper(c) || std::isdigit(c) || c == '-';
        });
    }

    // The TYPE list a label is written as; nothing for a label of the user's own (it goes out as
    // a group label).
    std::optional<std::string> typesOfLabel(const std::string& label)
    {
        for (const auto& known : knownLabels()) {
            if (label != known.label)
                continue;
            std::string joined;
            for (const auto& type : known.types)
                joined += (joined.empty() ? "" : ",") + type;
            return joined;
        }
        auto tokens = splitEscaped(label, ',');
        if (std::all_of(tokens.begin(), tokens.end(), [](const std::string& token) { return isTypeToken(token); }))
            return label;
        return std::nullopt;
    }

    // An X-ABLabel value: Apple's built-in labels ("_$!<Mobile>!$_") as the book's, others as written.
    std::string groupLabel(const std::string& text)
    {
        if (text.rfind("_$!<", 0) != 0 || text.size() < 8 || text.compare(text.size() - 4, 4, ">!$_") != 0)
            return text;
        std::string inner = text.substr(4, text.size() - 8);
        static const std::map<std::string, const char*> builtIn {
            { "MOBILE", kABPersonPhoneMobileLabel },
            { "HOME", kABHomeLabel },
            { "WORK", kABWorkLabel },
            { "OTHER", kABOtherLabel },
            { "MAIN", kABPersonPhoneMainLabel },
            { "HOMEFAX", kABPersonPhoneHomeFAXLabel },
            { "WORKFAX", kABPersonPhoneWorkFAXLabel },
            { "PAGER", kABPersonPhonePagerLabel },
            { "HOMEPAGE", kABPersonHomePageLabel },
            { "ANNIVERSARY", kABPersonAnniversaryLabel },
        };
        auto found = builtIn.find(upper(inner));
        return found == builtIn.end() ? inner : found->second;
    }

    // ---- Writing ----

    std::string typeParameter(const std::string& types)
    {
        return types.empty() ? std::string() : ";TYPE=" + types;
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

    std::tm partsOf(PlistDate date)
    {
        auto seconds = static_cast<std::time_t>(std::floor(date.secondsSince1970));
        std::tm parts {};
        gmtime_r(&seconds, &parts);
        return parts;
    }

    std::string dayText(PlistDate date)
    {
        auto parts = partsOf(date);
        char text[40];
        if (parts.tm_year + 1900 == VCard::yearOfYearlessBirthdays)
            std::snprintf(text, sizeof text, "--%02d%02d", parts.tm_mon + 1, parts.tm_mday);
        else
            std::snprintf(
                text, sizeof text, "%04d-%02d-%02d", (parts.tm_year + 1900) % 10000, parts.tm_mon + 1, parts.tm_mday);
        return text;
    }

    std::optional<PlistDate> dayOf(int year, int month, int day)
    {
        if (month < 1 || month > 12 || day < 1 || day > 31)
            return std::nullopt;
        std::tm parts {};
        parts.tm_year = year - 1900;
        parts.tm_mon = month - 1;
        parts.tm_mday = day;
        return PlistDate { static_cast<double>(timegm(&parts)) };
    }

    // "19850301", "1985-03-01", "1985-03-01T00:00:00Z"; "--0301" or "--03-01" for no year.
    std::optional<PlistDate> parseDay(std::string_view text)
    {
        bool yearless = text.rfind("--", 0) == 0;
        std::string digits;
        for (char c : yearless ? text.substr(2) : text)
            if (std::isdigit(static_cast<unsigned char>(c)))
                digits += c;
            else if (c == 'T')
                break;
        if (yearless && digits.size() == 4)
            return dayOf(
                VCard::yearOfYearlessBirthdays, std::stoi(digits.substr(0, 2)), std::stoi(digits.substr(2, 2)));
        if (yearless || digits.size() != 8)
            return std::nullopt;
        return dayOf(std::stoi(digits.substr(0, 4)), std::stoi(digits.substr(4, 2)), std::stoi(digits.substr(6, 2)));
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

    PlistDictionary addressFrom(const std::vector<std::string>& parts)
    {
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

    PlistDictionary instantMessageFrom(const std::string& text)
    {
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

    void writeEntries(
        std::string& out, const AddressBookPerson& person, ABPropertyID property, const char* name, int& group)
    {
        for (const auto& entry : person.entries(property)) {
            std::string value;
            if (property == kABPersonAddressProperty)
                value = addressValue(entry.value);
            else if (property == kABPersonInstantMessageProperty)
                value = instantMessageValue(entry.value);
            else if (entry.value.isString())
                value = escapeText(entry.value.string());
            if (entry.label.empty()) {
                appendLine(out, std::string(name) + ":" + value);
            } else if (auto types = typesOfLabel(entry.label)) {
                appendLine(out, name + typeParameter(*types) + ":" + value);
            } else {
                // A label of the user's own: the group form other address books read back.
                std::string item = "item" + std::to_string(++group) + ".";
                appendLine(out, item + name + ":" + value);
                appendLine(out, item + "X-ABLabel:" + escapeText(entry.label));
            }
        }
    }

    bool hasHanCharacters(const std::string& text)
    {
        // Any character of the CJK blocks (U+2E80 and above, three-byte UTF-8 from 0xE2 0xBA).
        for (std::size_t i = 0; i + 2 < text.size(); ++i) {
            auto lead = static_cast<unsigned char>(text[i]);
            if (lead >= 0xE3 && lead <= 0xE9)
                return true;
        }
        return false;
    }

    // The shown name: a Chinese name family name first without spaces (张三丰), others given names
    // first; prefix and suffix around it; the organisation when the person has no name.
    std::string formattedName(const AddressBookPerson& person)
    {
        auto first = person.text(kABPersonFirstNameProperty);
        auto middle = person.text(kABPersonMiddleNameProperty);
        auto last = person.text(kABPersonLastNameProperty);
        std::string name;
        if (hasHanCharacters(first + middle + last)) {
            name = last + middle + first;
        } else {
            for (const auto& part : { first, middle, last })
                if (!part.empty())
                    name += (name.empty() ? "" : " ") + part;
        }
        if (name.empty())
            return person.text(kABPersonOrganizationProperty);
        if (auto prefix = person.text(kABPersonPrefixProperty); !prefix.empty())
            name = prefix + " " + name;
        if (auto suffix = person.text(kABPersonSuffixProperty); !suffix.empty())
            name += " " + suffix;
        return name;
    }

    const char* imageType(const std::vector<std::uint8_t>& bytes)
    {
        if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
            return "PNG";
        if (bytes.size() >= 6 && bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F')
            return "GIF";
        return "JPEG";
    }

    void writeCard(std::string& out, const AddressBookPerson& person)
    {
        auto text = [&](ABPropertyID property) { return person.text(property); };
        appendLine(out, "BEGIN:VCARD");
        appendLine(out, "VERSION:3.0");
        appendLine(out,
            "N:"
                + joinParts({ text(kABPersonLastNameProperty), text(kABPersonFirstNameProperty),
                    text(kABPersonMiddleNameProperty), text(kABPersonPrefixProperty), text(kABPersonSuffixProperty) }));
        appendLine(out, "FN:" + escapeText(formattedName(person)));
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
        int group = 0;
        writeEntries(out, person, kABPersonPhoneProperty, "TEL", group);
        writeEntries(out, person, kABPersonEmailProperty, "EMAIL", group);
        writeEntries(out, person, kABPersonURLProperty, "URL", group);
        writeEntries(out, person, kABPersonAddressProperty, "ADR", group);
        writeEntries(out, person, kABPersonInstantMessageProperty, "IMPP", group);
        if (person.hasImage())
            appendLine(out,
                std::string("PHOTO;ENCODING=b;TYPE=") + imageType(person.imageData()) + ":"
                    + VCardDecoding::base64Encode(person.imageData()));
        appendLine(out, "END:VCARD");
    }

    // ---- Reading ----

    struct PhysicalLine {
        std::string_view text;
        int number;
    };

    // Lines whatever ends them: CRLF, LF, CR CR LF or a bare CR. A run of line-end characters is
    // one break (blank lines mean nothing in a vCard); the line number counts the breaks as an
    // editor shows them.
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
            auto next = text.find_first_not_of("\r\n", end);
            if (next == std::string_view::npos)
                next = text.size();
            auto run = text.substr(end, next - end);
            auto feeds = std::count(run.begin(), run.end(), '\n');
            number += static_cast<int>(feeds > 0 ? feeds : static_cast<long>(run.size()));
            start = next;
        }
        return lines;
    }

    bool isQuotedPrintableHead(std::string_view line)
    {
        auto colon = line.find(':');
        return colon != std::string_view::npos
            && upper(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
    }

    struct LogicalLine {
        std::string text;
        int number;
    };

    // Folds undone (a line starting with a space or tab continues the previous one), and the soft
    // breaks of quoted-printable values (a value line ending in "=" goes on in the next line).
    std::vector<LogicalLine> logicalLines(std::string_view text)
    {
        std::vector<LogicalLine> lines;
        bool softBreak = false;
        for (const auto& physical : physicalLines(text)) {
            auto line = physical.text;
            if (softBreak && !lines.empty()) {
                lines.back().text.append(line);
            } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t') && !lines.empty()) {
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

    // One content line: group, upper-case name, parameters and the raw value.
    struct ContentLine {
        std::string group;
        std::string name;
        std::vector<std::string> types;
        std::string encoding;
        std::string charset;
        std::string valueType;
        std::string value;
    };

    void addParameter(ContentLine& content, const std::string& parameter)
    {
        auto equals = parameter.find('=');
        if (equals == std::string::npos) {
            // vCard 2.1's bare parameters: "TEL;CELL", "ADR;QUOTED-PRINTABLE".
            auto bare = upper(parameter);
            if (bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT")
                content.encoding = bare;
            else if (!bare.empty())
                content.types.push_back(bare);
            return;
        }
        auto key = upper(parameter.substr(0, equals));
        std::string value = parameter.substr(equals + 1);
        bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
        if (quoted)
            value = value.substr(1, value.size() - 2);
        if (key == "TYPE") {
            // Type names are case-blind; a quoted one is a label of its own, kept as written.
            for (auto& type : quoted ? std::vector<std::string> { value } : splitEscaped(value, ','))
                if (!type.empty())
                    content.types.push_back(quoted ? type : upper(type));
        } else if (key == "ENCODING") {
            content.encoding = upper(value);
        } else if (key == "CHARSET") {
            content.charset = value;
        } else if (key == "VALUE") {
            content.valueType = upper(value);
        }
    }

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
        content.name = upper(head.front());
        if (auto dot = content.name.find('.'); dot != std::string::npos) {
            content.group = content.name.substr(0, dot); // "item1.TEL"
            content.name = content.name.substr(dot + 1);
        }
        for (std::size_t i = 1; i < head.size(); ++i)
            addParameter(content, head[i]);
        return content;
    }

    // The value's bytes decoded (quoted-printable) and read in its charset, still escaped.
    std::string decodedValue(const ContentLine& line)
    {
        std::string bytes
            = line.encoding == "QUOTED-PRINTABLE" ? VCardDecoding::quotedPrintable(line.value) : line.value;
        return VCardDecoding::toUtf8(bytes, line.charset);
    }

    std::optional<std::vector<std::uint8_t>> pictureOf(const ContentLine& line)
    {
        if (line.encoding == "B" || line.encoding == "BASE64")
            return VCardDecoding::base64(line.value);
        // vCard 4.0: "data:image/jpeg;base64,...".
        if (startsWithNoCase(line.value, "data:")) {
            auto comma = line.value.find(',');
            if (comma != std::string::npos && upper(line.value.substr(0, comma)).find(";BASE64") != std::string::npos)
                return VCardDecoding::base64(std::string_view(line.value).substr(comma + 1));
        }
        return std::nullopt; // a picture by address is not fetched
    }

    // A card being read: the person, and which entries belong to which group (for X-ABLabel).
    class CardReading {
    public:
        explicit CardReading(int beganAt)
            : _beganAt(beganAt)
        {
        }
        int beganAt() const { return _beganAt; }

        void apply(const ContentLine& line)
        {
            if (line.name == "PHOTO") {
                if (auto picture = pictureOf(line); picture && !picture->empty())
                    _person.setImageData(std::move(*picture));
                return;
            }
            auto value = decodedValue(line);
            if (line.name == "N")
                return applyName(splitEscaped(value, ';'));
            if (line.name == "FN")
                return void(_formattedName = unescapeText(value));
            if (line.name == "X-ABLABEL")
                return void(_groupLabels[line.group] = groupLabel(unescapeText(value)));
            if (line.name == "ORG") {
                auto parts = splitEscaped(value, ';');
                setText(kABPersonOrganizationProperty, parts[0]);
                if (parts.size() > 1)
                    setText(kABPersonDepartmentProperty, parts[1]);
                return;
            }
            const std::pair<const char*, ABPropertyID> singles[] = { { "TITLE", kABPersonJobTitleProperty },
                { "NOTE", kABPersonNoteProperty }, { "NICKNAME", kABPersonNicknameProperty } };
            for (const auto& [name, property] : singles)
                if (line.name == name)
                    return setText(property, unescapeText(value));
            if (line.name == "BDAY") {
                if (auto day = parseDay(value))
                    _person.setValue(kABPersonBirthdayProperty, PlistValue(*day));
                return;
            }
            applyEntry(line, value);
        }

        AddressBookPerson finish()
        {
            for (const auto& [group, place] : _grouped) {
                auto found = _groupLabels.find(group);
                if (found == _groupLabels.end())
                    continue;
                auto entries = _person.entries(place.first);
                if (place.second < entries.size()) {
                    entries[place.second].label = found->second;
                    _person.setEntries(place.first, std::move(entries));
                }
            }
            bool named = _person.value(kABPersonFirstNameProperty) || _person.value(kABPersonLastNameProperty)
                || _person.value(kABPersonMiddleNameProperty);
            if (!named)
                setText(kABPersonFirstNameProperty, _formattedName); // the name as the card writes it
            return std::move(_person);
        }

    private:
        void setText(ABPropertyID property, const std::string& text)
        {
            if (!text.empty())
                _person.setValue(property, PlistValue(text));
        }

        void applyName(std::vector<std::string> parts)
        {
            parts.resize(std::max<std::size_t>(parts.size(), 5));
            setText(kABPersonLastNameProperty, parts[0]);
            setText(kABPersonFirstNameProperty, parts[1]);
            setText(kABPersonMiddleNameProperty, parts[2]);
            setText(kABPersonPrefixProperty, parts[3]);
            setText(kABPersonSuffixProperty, parts[4]);
        }

        void applyEntry(const ContentLine& line, const std::string& value)
        {
            static const std::map<std::string, ABPropertyID> properties { { "TEL", kABPersonPhoneProperty },
                { "EMAIL", kABPersonEmailProperty }, { "URL", kABPersonURLProperty },
                { "ADR", kABPersonAddressProperty }, { "IMPP", kABPersonInstantMessageProperty } };
            auto found = properties.find(line.name);
            if (found == properties.end())
                return;
            auto property = found->second;
            PlistValue entryValue;
            if (property == kABPersonAddressProperty) {
                entryValue = PlistValue(addressFrom(splitEscaped(value, ';')));
            } else if (property == kABPersonInstantMessageProperty) {
                entryValue = PlistValue(instantMessageFrom(unescapeText(value)));
            } else {
                auto text = unescapeText(value);
                // vCard 4.0 writes a number as an address: "TEL;VALUE=uri:tel:+86-10-1234".
                if (property == kABPersonPhoneProperty && startsWithNoCase(text, "tel:"))
                    text = text.substr(4);
                entryValue = PlistValue(text);
            }
            auto entries = _person.entries(property);
            if (!line.group.empty())
                _grouped.emplace_back(line.group, std::make_pair(property, entries.size()));
            entries.push_back({ labelOfTypes(line.types, line.name), std::move(entryValue) });
            _person.setEntries(property, std::move(entries));
        }

        int _beganAt;
        AddressBookPerson _person;
        std::string _formattedName;
        std::map<std::string, std::string> _groupLabels;
        std::vector<std::pair<std::string, std::pair<ABPropertyID, std::size_t>>> _grouped;
    };

} // namespace

std::string VCard::write(const std::vector<AddressBookPerson>& people)
{
    std::string out;
    for (const auto& person : people)
        writeCard(out, person);
    return out;
}

VCard::Reading VCard::read(std::string_view text)
{
    Reading reading;
    if (text.size() > maximumBytes)
        return reading;
    std::optional<CardReading> card;
    for (const auto& line : logicalLines(text)) {
        auto content = parseContentLine(line.text);
        if (!content)
            continue;
        if (content->name == "BEGIN" && upper(content->value) == "VCARD") {
            if (card)
                reading.problems.push_back({ card->beganAt(), "the card begun here has no END:VCARD" });
            card.emplace(line.number);
        } else if (content->name == "END" && upper(content->value) == "VCARD") {
            if (card)
                reading.people.push_back(card->finish());
            card.reset();
        } else if (card) {
            card->apply(*content);
        }
    }
    if (card)
        reading.problems.push_back({ card->beganAt(), "the card begun here is cut off at the end of the file" });
    return reading;
}

} // namespace veltrane
