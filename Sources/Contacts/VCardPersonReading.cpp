/*
 * Builds one address book person from the content lines of one card. The caller passes each line
 * to apply, which decodes its text once and hands it to the method for that property; then finish
 * settles what depends on the whole card, and takeNotices comes last because finish can add a
 * notice. Until finish runs, group labels, notes, nicknames and the formatted name wait in
 * members, since their lines may come in any order. Values that can't be kept end in a notice or
 * in the note instead of stopping the card.
 */
#include "Contacts/VCardPersonReading.h"

#include "Contacts/VCardCharset.h"
#include "Contacts/VCardDecoding.h"
#include "Contacts/VCardText.h"

#include <algorithm>

namespace veltrane {

namespace {

    // Properties that describe the card rather than the person: nothing is lost without them.
    bool isAboutTheCard(const std::string& name)
    {
        static const std::set<std::string> names { "VERSION", "PRODID", "REV", "UID", "X-ABUID", "KIND", "SOURCE",
            "NAME", "PROFILE", "X-ABSHOWAS" };
        return names.count(name) > 0;
    }

    // Empty parts are skipped together with their separator, so "Sales", "" and "East" joined by
    // ", " give "Sales, East".
    std::string joined(const std::vector<std::string>& parts, const char* separator)
    {
        std::string text;
        for (const auto& part : parts)
            if (!part.empty())
                text += (text.empty() ? "" : separator) + part;
        return text;
    }

    PlistDictionary addressFrom(const std::vector<std::string>& parts)
    {
        const auto& keys = VCardText::addressKeys();
        PlistDictionary address;
        for (std::size_t i = 0; i < keys.size() && i < parts.size(); ++i)
            if (!parts[i].empty())
                address.append(keys[i], PlistValue(parts[i]));
        // Components past the seven of an address (a writer's own) stay with the country.
        if (parts.size() > keys.size()) {
            // Starts at the country itself (index 6), because set replaces the country that the
            // loop has just added. With "China", "A" and "B" as the last three of nine components,
            // the country becomes "China; A; B".
            std::vector<std::string> rest(parts.begin() + static_cast<long>(keys.size()) - 1, parts.end());
            address.set(kABPersonAddressCountryKey, PlistValue(joined(rest, "; ")));
        }
        return address;
    }

    PlistDictionary instantMessageFrom(const std::string& service, const std::string& username)
    {
        PlistDictionary entry;
        if (!service.empty())
            entry.append(kABPersonInstantMessageServiceKey, PlistValue(service));
        entry.append(kABPersonInstantMessageUsernameKey, PlistValue(username));
        return entry;
    }

    // "x-im:12345", "xmpp:alice@example.org" or an old "QQ:12345": the service and the user name.
    PlistDictionary instantMessageFromAddress(const std::string& address, const std::string& serviceType)
    {
        auto colon = address.find(':');
        // Without a colon there is no scheme, so the whole text is the user name.
        if (colon == std::string::npos)
            return instantMessageFrom(serviceType, address);
        // A service type given on the line wins over the scheme. Without one, "xmpp" is looked up,
        // while "x-im" gives an empty service and the entry then holds the user name alone.
        auto service = serviceType.empty() ? VCardText::serviceOfScheme(address.substr(0, colon)) : serviceType;
        return instantMessageFrom(service, address.substr(colon + 1));
    }

    // Nothing comes back both for broken base64 and for a value that is no embedded picture;
    // applyPhoto tells the two apart when it words its notice.
    std::optional<std::vector<std::uint8_t>> pictureOf(const VCardContentLine& line)
    {
        if (line.isBase64())
            return VCardDecoding::base64(line.value);
        // vCard 4.0: "data:image/jpeg;base64,...".
        if (VCardText::startsWithNoCase(line.value, "data:")) {
            auto comma = line.value.find(',');
            if (comma != std::string::npos
                && VCardText::upper(line.value.substr(0, comma)).find(";BASE64") != std::string::npos)
                return VCardDecoding::base64(std::string_view(line.value).substr(comma + 1));
        }
        return std::nullopt;
    }

} // namespace

VCardPersonReading::VCardPersonReading(int beganAt, Decoding decoding)
    : _beganAt(beganAt)
    , _decoding(std::move(decoding))
{
}

std::string VCardPersonReading::textOf(const VCardContentLine& line) const
{
    // Quoted-printable has to be undone first: in a Unicode file, too, its escapes stand for bytes
    // in the card's charset, which is why such values pass the next test.
    auto bytes = line.bytes();
    // In a file read from UTF-16 (or marked UTF-8) a plain value is text already.
    if (_decoding.fileIsUnicode && !line.isQuotedPrintable())
        return VCardDecoding::cleanUtf8(bytes);
    // A charset of the value's own, unless it says UTF-8 of bytes that the card shows are not.
    if (!line.charset.empty() && !VCardCharset::isUnicode(line.charset) && VCardCharset::isKnown(line.charset))
        return VCardDecoding::toUtf8(bytes, line.charset);
    // Reached by values with no charset, with an unknown one, or with one that names Unicode; the
    // last is not believed here, and the card's own charset decides.
    return VCardDecoding::toUtf8(bytes, _decoding.undeclaredCharset);
}

void VCardPersonReading::apply(const VCardContentLine& line)
{
    const auto& name = line.name;
    // Taken before textOf, since a picture's value is base64 or an address and must not go through
    // charset conversion.
    if (name == "PHOTO")
        return applyPhoto(line);
    // Decoded but still escaped. Conversion must come before splitting and unescaping, because the
    // second byte of a GBK character can be 0x5C, the backslash.
    auto value = textOf(line);
    if (name == "N") {
        // The first N counts even when its parts are empty; later ones are ignored without a
        // notice.
        if (!_named)
            applyName(VCardText::splitEscaped(value, ';'));
        _named = true;
    } else if (name == "FN") {
        if (_formattedName.empty())
            _formattedName = VCardText::unescape(value);
    } else if (name == "X-ABLABEL") {
        // The label can come before or after the entry it names, so it is only stored here and
        // finish applies it. A second label for the same group replaces the first.
        _groupLabels[line.group] = VCardText::groupLabel(VCardText::unescape(value));
    } else if (name == "ORG") {
        applyOrganization(value);
    } else if (name == "TITLE") {
        auto title = VCardText::unescape(value);
        // setText writes nothing for an empty title, so an empty first TITLE leaves the field open
        // for the next one.
        if (!_person.value(kABPersonJobTitleProperty))
            setText(kABPersonJobTitleProperty, title);
        else if (!title.empty())
            _keptInNote.push_back("职位：" + title);
    } else if (name == "NOTE") {
        _noteParagraphs.push_back(VCardText::unescape(value));
    } else if (name == "NICKNAME") {
        _nicknames.push_back(VCardText::unescape(value));
    } else if (name == "BDAY") {
        applyBirthday(line, value);
    } else if (name == "X-ABDATE" || name == "ANNIVERSARY") {
        // An empty label makes applyDate take one from the line's types.
        applyDate(line, value, name == "ANNIVERSARY" ? kABPersonAnniversaryLabel : "");
    } else if (!applyEntry(line, value) && !isAboutTheCard(name)) {
        // Reached after applyEntry has declined the property. The set names a repeated property
        // once in the notice.
        _notKept.insert(name);
    }
}

void VCardPersonReading::applyPhoto(const VCardContentLine& line)
{
    if (auto picture = pictureOf(line)) {
        // Empty base64 decodes to an empty vector rather than to nothing, hence its own message.
        if (!picture->empty())
            _person.setImageData(std::move(*picture));
        else
            notice(line.line, "the picture is empty: not kept");
        return;
    }
    if (line.isBase64())
        return notice(line.line, "the picture is not valid base64: not kept");
    // This value has not been through textOf, so it is cleaned here before it enters a message.
    if (!line.value.empty())
        notice(line.line,
            "the picture at " + VCardDecoding::cleanUtf8(line.value)
                + " is not kept: the book holds pictures, not their addresses");
}

void VCardPersonReading::applyOrganization(const std::string& value)
{
    auto units = VCardText::splitEscaped(value, ';');
    // Either field marks the organisation as taken, so an ORG that gave a department alone is not
    // mixed with units of a later one.
    if (_person.value(kABPersonOrganizationProperty) || _person.value(kABPersonDepartmentProperty)) {
        // The book keeps one organisation: another one is kept in the note.
        if (auto text = joined(units, ", "); !text.empty())
            _keptInNote.push_back("单位：" + text);
        return;
    }
    // splitEscaped returns at least one part, so units[0] exists even for an empty value.
    // "Acme;Sales;East" gives the organisation "Acme" and the department "Sales, East".
    setText(kABPersonOrganizationProperty, units[0]);
    // Every unit after the organisation: the department and what lies below it.
    setText(kABPersonDepartmentProperty, joined(std::vector<std::string>(units.begin() + 1, units.end()), ", "));
}

void VCardPersonReading::applyName(std::vector<std::string> parts)
{
    // Short names are padded so that the five indexes below exist: "Doe;Jane" sets last and first
    // name, and the empty rest writes nothing. Parts past the fifth are dropped.
    parts.resize(std::max<std::size_t>(parts.size(), 5));
    setText(kABPersonLastNameProperty, parts[0]);
    setText(kABPersonFirstNameProperty, parts[1]);
    setText(kABPersonMiddleNameProperty, parts[2]);
    setText(kABPersonPrefixProperty, parts[3]);
    setText(kABPersonSuffixProperty, parts[4]);
}

void VCardPersonReading::applyBirthday(const VCardContentLine& line, const std::string& value)
{
    auto day = VCardText::parseDay(value);
    if (!day)
        return notice(line.line, "the birthday \"" + value + "\" is no date: not kept");
    if (const auto* kept = _person.value(kABPersonBirthdayProperty)) {
        // A repeat of the same day passes silently. Exact comparison of the doubles works because
        // parseDay yields whole seconds at midnight UTC.
        if (kept->date().secondsSince1970 != day->secondsSince1970)
            notice(line.line, "a second birthday (" + value + ") is not kept");
        return;
    }
    _person.setValue(kABPersonBirthdayProperty, PlistValue(*day));
}

void VCardPersonReading::applyDate(const VCardContentLine& line, const std::string& value, const std::string& label)
{
    auto day = VCardText::parseDay(value);
    if (!day)
        return notice(line.line, "the date \"" + value + "\" of " + line.name + " is no date: not kept");
    addEntry(line, kABPersonDateProperty, PlistValue(*day),
        label.empty() ? VCardText::labelOfTypes(line.types, line.name) : label);
}

// Handles the properties a person can have several of. False means the name is none of these and
// nothing was added; apply relies on that to report it.
bool VCardPersonReading::applyEntry(const VCardContentLine& line, const std::string& value)
{
    const auto& name = line.name;
    auto label = VCardText::labelOfTypes(line.types, name);
    if (name == "ADR") {
        addEntry(line, kABPersonAddressProperty, PlistValue(addressFrom(VCardText::splitEscaped(value, ';'))), label);
    } else if (name == "IMPP") {
        addEntry(line, kABPersonInstantMessageProperty,
            PlistValue(instantMessageFromAddress(VCardText::unescape(value), line.serviceType)), label);
    } else if (auto service = VCardText::serviceOfProperty(name)) {
        addEntry(line, kABPersonInstantMessageProperty,
            PlistValue(instantMessageFrom(*service, VCardText::unescape(value))), label);
    } else if (name == "TEL" || name == "EMAIL" || name == "URL") {
        auto text = VCardText::unescape(value);
        // vCard 4.0 writes a number as an address: "TEL;VALUE=uri:tel:+86-10-1234".
        if (name == "TEL" && VCardText::startsWithNoCase(text, "tel:"))
            text = text.substr(4);
        auto property = name == "TEL" ? kABPersonPhoneProperty
            : name == "EMAIL"         ? kABPersonEmailProperty
                                      : kABPersonURLProperty;
        addEntry(line, property, PlistValue(text), label);
    } else {
        return false;
    }
    return true;
}

void VCardPersonReading::addEntry(
    const VCardContentLine& line, ABPropertyID property, PlistValue value, std::string label)
{
    auto entries = _person.entries(property);
    // The size before push_back is the index the new entry will have. Entries are only ever
    // appended while lines are read, so the index still holds in finish.
    if (!line.group.empty())
        _grouped.emplace_back(line.group, std::make_pair(property, entries.size()));
    entries.push_back({ std::move(label), std::move(value) });
    _person.setEntries(property, std::move(entries));
}

void VCardPersonReading::setText(ABPropertyID property, const std::string& text)
{
    // Empty text never writes, so it neither clears a field nor takes a place that a later value
    // could fill.
    if (!text.empty())
        _person.setValue(property, PlistValue(text));
}

std::optional<AddressBookPerson> VCardPersonReading::finish()
{
    // A group label replaces the label made from types: with "item1.TEL" and an "item1.X-ABLabel"
    // of "_$!<Mobile>!$_", the number ends up under the mobile label. Entries whose group has no
    // label keep theirs.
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
    // The card's notes, then what the book's single fields could not hold.
    auto paragraphs = _noteParagraphs;
    paragraphs.insert(paragraphs.end(), _keptInNote.begin(), _keptInNote.end());
    setText(kABPersonNoteProperty, joined(paragraphs, "\n\n"));
    setText(kABPersonNicknameProperty, joined(_nicknames, ", "));
    // Prefix and suffix don't count as a name, so a card with just these still gets its FN as
    // first name.
    bool named = _person.value(kABPersonFirstNameProperty) || _person.value(kABPersonLastNameProperty)
        || _person.value(kABPersonMiddleNameProperty);
    if (!named)
        setText(kABPersonFirstNameProperty, _formattedName); // the name as the card writes it
    if (!_notKept.empty()) {
        std::string names;
        for (const auto& name : _notKept)
            names += (names.empty() ? "" : ", ") + name;
        // The names come from several lines, so the notice points at the line where the card
        // began.
        notice(_beganAt, "not kept, the book has no field for them: " + names);
    }
    // A card that set nothing equals a fresh person. Its notices stay available through
    // takeNotices.
    if (_person == AddressBookPerson {})
        return std::nullopt;
    // The person is moved out, so finish is good for one call, after the last apply.
    return std::move(_person);
}

} // namespace veltrane
