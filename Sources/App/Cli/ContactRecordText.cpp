/*
 * Turns a contact record into names and text for the terminal or a property list. named() keeps
 * the dictionary and swaps its keys, while print() writes lines; both take their names from
 * nameOfKey(), so the two outputs agree on them. print() also uses the number behind a key to
 * decide whether a date shows its time and whether an array is a list of labelled entries. Nothing
 * here keeps state.
 */
#include "Cli/ContactRecordText.h"

#include "Contacts/ContactRecord.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <optional>

namespace veltrane::cli {

namespace {

    // The whole key must be a number: "11" gives 11, while "image", "11a" and an empty key give
    // nothing.
    std::optional<ABPropertyID> propertyOfKey(const std::string& key)
    {
        ABPropertyID property = 0;
        auto [end, failure] = std::from_chars(key.data(), key.data() + key.size(), property);
        if (failure != std::errc() || end != key.data() + key.size())
            return std::nullopt;
        return property;
    }

    std::string dateText(PlistDate date, bool dayOnly)
    {
        // Floor rather than a plain cast, which rounds towards zero: half a second before 1970 is
        // -0.5 and must become -1, so that it still falls on 1969-12-31.
        auto seconds = static_cast<std::time_t>(std::floor(date.secondsSince1970));
        std::tm parts {};
        // Read as UTC, as parseBirthday in the contacts commands writes it; local time could move
        // a birthday to the day before.
        gmtime_r(&seconds, &parts);
        char text[32] = {};
        std::strftime(text, sizeof text, dayOnly ? "%Y-%m-%d" : "%Y-%m-%dT%H:%M:%SZ", &parts);
        return text;
    }

    std::string pictureText(const PlistData& bytes)
    {
        // The kind is told from the first two bytes, and the size is tested first so that short
        // data is never read past its end. Data that matches none of them is called "image".
        const char* kind = bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 'P' ? "PNG"
            : bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8             ? "JPEG"
            : bytes.size() >= 3 && bytes[0] == 'G' && bytes[1] == 'I'               ? "GIF"
                                                                                    : "image";
        return std::string(kind) + ", " + std::to_string(bytes.size()) + " bytes";
    }

    std::string valueText(const PlistValue& value, bool dayOnly)
    {
        if (value.kind() == PlistValue::Kind::Date)
            return dateText(value.date(), dayOnly);
        if (value.isData())
            return pictureText(value.data());
        // A dictionary {city: Rome, country: Italy} reads "city=Rome; country=Italy", in the
        // dictionary's own order. The fields inside are written with text(), without the date and
        // picture handling above.
        if (const auto* fields = value.dictionaryIf()) {
            std::string joined;
            for (const auto& [key, field] : *fields)
                joined += (joined.empty() ? "" : "; ") + key + "=" + field.text();
            return joined;
        }
        return value.text();
    }

} // namespace

// These names appear in the text output and as property list keys, so changing one changes what
// scripts read. An identifier without a name comes back as its decimal number.
std::string ContactRecordText::propertyName(ABPropertyID property)
{
    switch (property) {
    case kABPersonFirstNameProperty:
        return "firstName";
    case kABPersonMiddleNameProperty:
        return "middleName";
    case kABPersonLastNameProperty:
        return "lastName";
    case kABPersonOrganizationProperty:
        return "organization";
    case kABPersonNoteProperty:
        return "note";
    case kABPersonJobTitleProperty:
        return "jobTitle";
    case kABPersonDepartmentProperty:
        return "department";
    case kABPersonNicknameProperty:
        return "nickname";
    case kABPersonModificationDateProperty:
        return "modificationDate";
    case kABPersonBirthdayProperty:
        return "birthday";
    case kABPersonPhoneProperty:
        return "phone";
    case kABPersonURLProperty:
        return "url";
    case kABPersonInstantMessageProperty:
        return "instantMessage";
    case kABPersonDateProperty:
        return "date";
    case kABPersonEmailProperty:
        return "email";
    case kABPersonAddressProperty:
        return "address";
    case kABPersonPrefixProperty:
        return "prefix";
    case kABPersonSuffixProperty:
        return "suffix";
    default:
        return std::to_string(property);
    }
}

std::string ContactRecordText::nameOfKey(const std::string& key)
{
    // Tested before the number is parsed: these two keys are decimal as well, but are not person
    // properties, and propertyName() would hand them back as numbers.
    if (key == ContactRecord::recordIdKey)
        return "recordId";
    if (key == ContactRecord::statusKey)
        return "changeStatus";
    auto property = propertyOfKey(key);
    return property ? propertyName(*property) : key;
}

PlistDictionary ContactRecordText::named(const PlistDictionary& record)
{
    PlistDictionary result;
    for (const auto& [key, value] : record)
        result.set(nameOfKey(key), value);
    return result;
}

void ContactRecordText::print(const PlistDictionary& record, std::ostream& out)
{
    for (const auto& [key, value] : record) {
        auto property = propertyOfKey(key);
        // Comparing an empty optional with a property gives false, so a key that is no number
        // falls through to the full date and time.
        bool dayOnly = property == kABPersonBirthdayProperty || property == kABPersonDateProperty;
        const auto* entries = value.arrayIf();
        // An array is split into labelled lines only under a known multi-valued property. Anything
        // else is written as a single line, which also keeps *property from being read when it is
        // empty.
        if (!entries || !property || !isMultiValueProperty(*property)) {
            out << nameOfKey(key) << '\t' << valueText(value, dayOnly) << '\n';
            continue;
        }
        // Each entry of a multi-valued field is a dictionary of one label and its value.
        for (const auto& entry : *entries)
            if (const auto* labelled = entry.dictionaryIf())
                for (const auto& [label, item] : *labelled)
                    out << nameOfKey(key) << '\t' << label << '\t' << valueText(item, dayOnly) << '\n';
    }
}

} // namespace veltrane::cli
