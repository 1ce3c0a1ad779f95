/*
 * Turns address book persons into vCard 3.0 text and reads vCard files back into persons. For
 * writing, writeCard puts out one property after another into a single string, and every content
 * line goes through appendLine, which folds it. For reading, the file's encoding is settled first,
 * then the content lines between BEGIN and END are collected and handed to VCardPersonReading with
 * a charset chosen for that card alone. A card that fails does not stop the others: it becomes a
 * problem at the line it began on. A refusal is set only for oversized input or input without a
 * BEGIN:VCARD line.
 */
#include "Contacts/VCard.h"

#include "Contacts/VCardCharset.h"
#include "Contacts/VCardContentLine.h"
#include "Contacts/VCardDecoding.h"
#include "Contacts/VCardPersonReading.h"
#include "Contacts/VCardText.h"
#include "Platform/Log.h"
#include "Platform/Utf8Text.h"

#include <algorithm>
#include <optional>

namespace veltrane {

namespace {

    // Counted in octets without the CRLF; the space that opens a continuation line counts towards
    // it.
    constexpr std::size_t foldWidth = 75;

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
            // A continuation line spends one octet on its leading space, so it takes 74 of the
            // text: 160 ASCII octets go out in pieces of 75, 74 and 11.
            std::size_t width = first ? foldWidth : foldWidth - 1;
            std::size_t end = std::min(line.size(), start + width);
            // line[end] would open the next piece, so while it is a continuation byte (10xxxxxx)
            // the cut moves back: a three-byte character at 74 to 76 moves it from 75 to 74. The
            // lower limit of start + 1 keeps the outer loop advancing even through a run of stray
            // continuation bytes.
            while (end < line.size() && end > start + 1 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
                --end;
            out += first ? "" : " ";
            out.append(line, start, end - start);
            out += "\r\n";
            start = end;
            first = false;
        }
    }

    // Escapes each part before joining, so a semicolon inside a part cannot pass for a separator.
    // Empty parts keep their place, because readers tell the parts by position: 张, 三 and three
    // empty parts give "张;三;;;".
    std::string joinParts(const std::vector<std::string>& parts)
    {
        std::string joined;
        for (std::size_t i = 0; i < parts.size(); ++i)
            joined += (i ? ";" : "") + VCardText::escape(parts[i]);
        return joined;
    }

    std::string addressValue(const PlistValue& value)
    {
        std::vector<std::string> parts;
        for (const char* key : VCardText::addressKeys())
            parts.push_back(value.textAt(key));
        return joinParts(parts);
    }

    // A parameter value, quoted when it holds what would end it.
    std::string parameterValue(const std::string& text)
    {
        std::string value;
        // Quotes and line breaks are dropped because they would end the quoted value or the
        // content line itself.
        for (char c : VCardDecoding::cleanUtf8(text))
            if (c != '"' && c != '\r' && c != '\n')
                value += c;
        return value.find_first_of(";:,") == std::string::npos ? value : "\"" + value + "\"";
    }

    // What an entry is written as: its parameters beyond the TYPE list, and its value.
    struct EntryText {
        std::string parameters;
        std::string value;
    };

    // The value comes back already escaped, ready to follow the colon. A date or plain entry
    // holding a value of another type gives an empty value, and writeEntries still writes its
    // line.
    EntryText entryText(ABPropertyID property, const PlistValue& value)
    {
        if (property == kABPersonAddressProperty)
            return { {}, addressValue(value) };
        if (property == kABPersonInstantMessageProperty) {
            // "IMPP;X-SERVICE-TYPE=QQ:x-im:12345": the service by name, the address in its scheme.
            auto service = value.textAt(kABPersonInstantMessageServiceKey);
            auto address = VCardText::escape(VCardText::schemeOfService(service)) + ":"
                + VCardText::escape(value.textAt(kABPersonInstantMessageUsernameKey));
            return { service.empty() ? std::string() : ";X-SERVICE-TYPE=" + parameterValue(service), address };
        }
        if (property == kABPersonDateProperty)
            return { {}, value.isDate() ? VCardText::dayText(value.date()) : std::string() };
        return { {}, value.isString() ? VCardText::escape(value.string()) : std::string() };
    }

    // The counter is shared by the calls for one card, so no two entries get the same itemN
    // prefix. That prefix ties a value to its label: the first such entry writes item1 on both its
    // lines, the next one item2, even under another property.
    void writeEntries(
        std::string& out, const AddressBookPerson& person, ABPropertyID property, const char* name, int& group)
    {
        for (const auto& entry : person.entries(property)) {
            auto [parameters, value] = entryText(property, entry.value);
            auto head = name + parameters;
            // Dates skip the TYPE lookup, so a labelled date takes the group form whatever its
            // label. For the other properties, a label that maps to an empty type list still
            // counts as mapped and is written without a TYPE.
            if (entry.label.empty()) {
                appendLine(out, head + ":" + value);
            } else if (auto types
                = property == kABPersonDateProperty ? std::nullopt : VCardText::typesOfLabel(entry.label)) {
                appendLine(out, head + typeParameter(*types) + ":" + value);
            } else {
                // A label of the user's own: the group form other address books read back.
                std::string item = "item" + std::to_string(++group) + ".";
                appendLine(out, item + head + ":" + value);
                appendLine(out, item + "X-ABLabel:" + VCardText::escape(VCardText::groupLabelOf(entry.label)));
            }
        }
    }

    bool hasHanCharacters(const std::string& text)
    {
        // Any character of the CJK blocks (U+2E80 and above, three-byte UTF-8 from 0xE2 0xBA).
        for (std::size_t i = 0; i + 2 < text.size(); ++i) {
            // Lead bytes 0xE3 to 0xE9 open the sequences for U+3000 to U+9FFF, so kana count as
            // well as Han; 张 is E5 BC A0. Continuation bytes stay below 0xC0, so testing every
            // byte gives no false match.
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
        // The three parts are tested together, so one such character in any of them settles the
        // order of the whole name.
        if (hasHanCharacters(first + middle + last)) {
            name = last + middle + first;
        } else {
            for (const auto& part : { first, middle, last })
                if (!part.empty())
                    name += (name.empty() ? "" : " ") + part;
        }
        // Tested before prefix and suffix are added: a person who has only those is shown by the
        // organisation, or by an empty name when there is none.
        if (name.empty())
            return person.text(kABPersonOrganizationProperty);
        if (auto prefix = person.text(kABPersonPrefixProperty); !prefix.empty())
            name = prefix + " " + name;
        if (auto suffix = person.text(kABPersonSuffixProperty); !suffix.empty())
            name += " " + suffix;
        return name;
    }

    // Judges by the leading bytes alone, after a size test that keeps short data from being read
    // past its end. Whatever is not recognised is labelled JPEG.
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
        appendLine(out, "FN:" + VCardText::escape(formattedName(person)));
        if (person.value(kABPersonOrganizationProperty) || person.value(kABPersonDepartmentProperty)) {
            // The organisation goes first even when empty, so that a department alone stays in
            // second place, as in ";Sales".
            std::vector<std::string> organization { text(kABPersonOrganizationProperty) };
            if (person.value(kABPersonDepartmentProperty))
                organization.push_back(text(kABPersonDepartmentProperty));
            appendLine(out, "ORG:" + joinParts(organization));
        }
        const std::pair<ABPropertyID, const char*> singles[] = { { kABPersonJobTitleProperty, "TITLE" },
            { kABPersonNoteProperty, "NOTE" }, { kABPersonNicknameProperty, "NICKNAME" } };
        for (const auto& [property, name] : singles)
            if (person.value(property))
                appendLine(out, std::string(name) + ":" + VCardText::escape(text(property)));
        if (const auto* birthday = person.value(kABPersonBirthdayProperty))
            appendLine(out, "BDAY:" + VCardText::dayText(birthday->date()));
        // Starts again for each card, since group names only tie lines together within one card.
        int group = 0;
        writeEntries(out, person, kABPersonPhoneProperty, "TEL", group);
        writeEntries(out, person, kABPersonEmailProperty, "EMAIL", group);
        writeEntries(out, person, kABPersonURLProperty, "URL", group);
        writeEntries(out, person, kABPersonAddressProperty, "ADR", group);
        writeEntries(out, person, kABPersonInstantMessageProperty, "IMPP", group);
        writeEntries(out, person, kABPersonDateProperty, "X-ABDATE", group);
        if (person.hasImage())
            appendLine(out,
                std::string("PHOTO;ENCODING=b;TYPE=") + imageType(person.imageData()) + ":"
                    + VCardDecoding::base64Encode(person.imageData()));
        appendLine(out, "END:VCARD");
    }

    // ---- Reading ----

    // Why text that holds no card is no vCard file.
    std::string refusalOf(std::string_view text)
    {
        // When there is nothing but white space, text.size() stands in for npos, because substr
        // throws for a position past the end. The head is then empty, the HTML test fails and the
        // input is reported as empty.
        auto start = text.find_first_not_of(" \t\r\n");
        auto head = VCardText::upper(text.substr(start == std::string_view::npos ? text.size() : start, 512));
        if (head.starts_with("<")
            && (head.find("<HTML") != std::string::npos || head.find("<!DOCTYPE") != std::string::npos
                || head.find("<HEAD") != std::string::npos || head.find("<BODY") != std::string::npos))
            return "it is a web page (HTML), not vCards";
        if (start == std::string_view::npos)
            return "it is empty";
        return "it holds no BEGIN:VCARD line";
    }

    // The charset of the card's 8-bit text that names none: UTF-8 when all of it is; else the
    // charset another property of the card declares; else the legacy code page the bytes fit.
    std::string undeclaredCharsetOf(const std::vector<VCardContentLine>& card, bool fileIsUnicode, std::string& why)
    {
        std::string undeclared;
        std::string declared;
        for (const auto& line : card) {
            if (line.name == "PHOTO" || line.isBase64())
                continue;
            // A value in a charset of its own is read in it; one that names UTF-8 or a charset ICU
            // does not know is weighed with the rest.
            if (!VCardCharset::isUnicode(line.charset) && VCardCharset::isKnown(line.charset)) {
                // The first charset declared in the card wins over later ones.
                if (declared.empty())
                    declared = line.charset;
                continue;
            }
            // In a Unicode file plain values are UTF-8 by now. Quoted-printable ones can still
            // hold bytes of another code page, because their =XX escapes are ASCII and pass
            // through the file's conversion unchanged.
            if (fileIsUnicode && !line.isQuotedPrintable())
                continue;
            auto bytes = line.bytes();
            // Pure ASCII values say nothing about the code page. The newline keeps a character cut
            // off at the end of one value from joining the first byte of the next.
            if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                undeclared += bytes + "\n";
        }
        // One faulty value is enough to rule out UTF-8 for all the undeclared values of the card.
        if (undeclared.empty() || Utf8Text::isValid(undeclared))
            return "UTF-8";
        if (!declared.empty()) {
            why = "the charset the card names elsewhere";
            return declared;
        }
        why = "the code page the bytes fit";
        return VCardCharset::legacyEncodingOf(undeclared);
    }

} // namespace

std::string VCard::write(const std::vector<AddressBookPerson>& people)
{
    std::string out;
    for (const auto& person : people)
        writeCard(out, person);
    return out;
}

VCard::Reading VCard::read(std::string_view bytes)
{
    Reading reading;
    // Exactly 32 MB still passes; the shift by 20 turns the octets into the 32 shown in the
    // message.
    if (bytes.size() > maximumBytes) {
        reading.refusal = "it is larger than the " + std::to_string(maximumBytes >> 20) + " MB a vCard file may hold";
        return reading;
    }
    auto file = VCardCharset::fileText(bytes);
    bool fileIsUnicode = !file.encoding.empty();
    std::optional<std::vector<VCardContentLine>> card;
    bool anyCard = false;
    // Takes the lines from BEGIN up to but not including END. There is at least the BEGIN line,
    // whose number marks the messages added here.
    auto finishCard = [&](const std::vector<VCardContentLine>& lines) {
        int beganAt = lines.front().line;
        std::string why;
        // This call fills `why`, so the test for a notice has to come after it.
        VCardPersonReading::Decoding decoding { undeclaredCharsetOf(lines, fileIsUnicode, why), fileIsUnicode };
        if (!why.empty()) {
            auto message = "8-bit text without a CHARSET read as " + decoding.undeclaredCharset + ", " + why;
            Log::info("vCard line " + std::to_string(beganAt) + ": " + message);
            reading.notices.push_back({ beganAt, message });
        }
        VCardPersonReading person(beganAt, decoding);
        for (std::size_t i = 1; i < lines.size(); ++i)
            person.apply(lines[i]);
        // Notices are collected before the result is tested, so a card that yields no person still
        // hands them over.
        auto finished = person.finish();
        for (auto& notice : person.takeNotices())
            reading.notices.push_back(std::move(notice));
        if (finished)
            reading.people.push_back(std::move(*finished));
        else
            reading.problems.push_back({ beganAt, "the card begun here holds nothing the book keeps" });
    };
    for (auto& line : VCardContentLine::linesOf(file.text)) {
        if (line.name == "BEGIN" && VCardText::upper(line.value) == "VCARD") {
            if (card)
                reading.problems.push_back({ card->front().line, "the card begun here has no END:VCARD" });
            anyCard = true;
            card.emplace();
            card->push_back(std::move(line));
        } else if (line.name == "END" && VCardText::upper(line.value) == "VCARD") {
            // An END with no open card is passed over without a report.
            if (card)
                finishCard(*card);
            card.reset();
        } else if (card) {
            card->push_back(std::move(line));
        }
    }
    if (card)
        reading.problems.push_back({ card->front().line, "the card begun here is cut off at the end of the file" });
    // An incomplete card also counts as a card, so it leads to a problem and not a refusal. The
    // text is already decoded here, so a web page saved as UTF-16 is recognised too.
    if (!anyCard)
        reading.refusal = refusalOf(file.text);
    return reading;
}

} // namespace veltrane
