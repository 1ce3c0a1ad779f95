/*
 * Holds a person's fields in two maps, one for single values and one for lists of entries, and
 * guards what goes into them. Both setters check the property and the kind of value before they
 * touch a map, so a refused call leaves the person as it was. Readers get an empty result for a
 * missing field.
 */
#include "Platform/AddressBookPerson.h"

#include <algorithm>

namespace veltrane {

namespace {

    // The book-only prefix and suffix are in a separate array, so both arrays have to be searched.
    bool isSingleValueProperty(ABPropertyID property)
    {
        const auto& all = kABPersonSingleValueProperties;
        const auto& bookOnly = kABPersonBookOnlyTextProperties;
        return std::find(all.begin(), all.end(), property) != all.end()
            || std::find(bookOnly.begin(), bookOnly.end(), property) != bookOnly.end();
    }

    bool isDictionaryOfTexts(const PlistValue& value)
    {
        const auto* entries = value.dictionaryIf();
        if (!entries)
            return false;
        // An empty dictionary passes, since it has no entry that is not a string.
        return std::all_of(entries->begin(), entries->end(), [](const auto& entry) { return entry.second.isString(); });
    }

} // namespace

bool AddressBookPerson::valueFitsProperty(ABPropertyID property, const PlistValue& value)
{
    switch (valueKindOfProperty(property)) {
    case ABValueKind::Text:
        return value.isString();
    case ABValueKind::Date:
        return value.isDate();
    case ABValueKind::Dictionary:
        return isDictionaryOfTexts(value);
    case ABValueKind::None:
        break;
    }
    return false;
}

// The pointer refers into the map: setting the field again changes what it points to, and removing
// the field leaves it dangling.
const PlistValue* AddressBookPerson::value(ABPropertyID property) const
{
    auto found = _values.find(property);
    return found == _values.end() ? nullptr : &found->second;
}

std::string AddressBookPerson::text(ABPropertyID property) const
{
    const auto* found = value(property);
    return found && found->isString() ? found->string() : std::string();
}

bool AddressBookPerson::setValue(ABPropertyID property, PlistValue value)
{
    if (!isSingleValueProperty(property) || !valueFitsProperty(property, value))
        return false;
    _values[property] = std::move(value);
    return true;
}

void AddressBookPerson::removeValue(ABPropertyID property)
{
    _values.erase(property);
}

const std::vector<AddressBookEntry>& AddressBookPerson::entries(ABPropertyID property) const
{
    // A shared empty list, so that a reference can be returned for a missing field.
    static const std::vector<AddressBookEntry> none;
    auto found = _entries.find(property);
    return found == _entries.end() ? none : found->second;
}

bool AddressBookPerson::setEntries(ABPropertyID property, std::vector<AddressBookEntry> entries)
{
    if (!isMultiValueProperty(property))
        return false;
    // All entries are checked before the map changes, so one bad entry cannot leave a
    // half-replaced field.
    for (const auto& entry : entries)
        if (!valueFitsProperty(property, entry.value))
            return false;
    // An empty list is not stored, so a cleared field compares equal to one that was never set.
    if (entries.empty())
        _entries.erase(property);
    else
        _entries[property] = std::move(entries);
    return true;
}

std::optional<PlistDate> AddressBookPerson::modificationDate() const
{
    const auto* found = value(kABPersonModificationDateProperty);
    if (found && found->isDate())
        return found->date();
    return std::nullopt;
}

} // namespace veltrane
