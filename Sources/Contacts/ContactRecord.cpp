/*
 * Converts between an address book person and a property-list record, and compares records.
 * fromPerson stores fields under their property numbers, and writeToPerson puts back those with a
 * usable type. Comparisons of dates work on whole seconds, so a fraction lost in keeping a record
 * does not look like a change. alreadyHolds runs incoming entries through the same label and type
 * rules as the conversions before it compares them.
 */
#include "Contacts/ContactRecord.h"

#include "Platform/AddressBook.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace veltrane {

namespace {

    constexpr double propertyListEpoch = 978307200.0; // 2001-01-01, the origin of property-list dates

    // Labels of these fields are replaced by their localized text when a person is read; other
    // fields keep the stored label. entriesOf and alreadyHolds share this choice, since equal
    // entries would compare as different if the two disagreed.
    bool hasShownLabels(ABPropertyID property)
    {
        return property == kABPersonPhoneProperty || property == kABPersonURLProperty
            || property == kABPersonDateProperty || property == kABPersonEmailProperty;
    }

    // A date as the snapshot keeps it: whole seconds from the property-list origin, cut toward it.
    double secondsAsKept(PlistDate date)
    {
        // Cutting toward the origin turns 0.9 seconds after it and 0.9 seconds before it both into
        // 0.
        return std::trunc(date.secondsSince1970 - propertyListEpoch);
    }

    // Equal values, dates compared as a snapshot keeps them.
    bool sameAsKept(const PlistValue& first, const PlistValue& second)
    {
        // The function calls itself for lists and dictionaries, so dates nested inside them get
        // the same treatment.
        if (first.isDate() && second.isDate())
            return secondsAsKept(first.date()) == secondsAsKept(second.date());
        if (first.isArray() && second.isArray()) {
            const auto& a = first.array();
            const auto& b = second.array();
            // The sizes are compared first because this form of std::equal would read past the end
            // of a shorter second list.
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameAsKept);
        }
        if (first.isDictionary() && second.isDictionary()) {
            const auto& a = first.dictionary();
            const auto& b = second.dictionary();
            if (a.size() != b.size())
                return false;
            // Key order does not matter, as each key is looked up in the other dictionary.
            return std::all_of(a.begin(), a.end(), [&](const auto& entry) {
                const auto* other = b.find(entry.first);
                return other && sameAsKept(entry.second, *other);
            });
        }
        // Reached by plain values and by pairs of different types.
        return first == second;
    }

    bool fitsRecord(const PlistValue& value)
    {
        return !value.isDate() || ContactRecord::fitsPropertyList(value.date());
    }

    // Each entry becomes a dictionary of a single pair, label to value, so entries may share a
    // label: two "home" numbers stay two items in the list. Dates outside the accepted range are
    // skipped.
    PlistArray entriesOf(const AddressBookPerson& person, ABPropertyID property)
    {
        PlistArray entries;
        for (const auto& entry : person.entries(property)) {
            if (!fitsRecord(entry.value))
                continue;
            std::string label = hasShownLabels(property) ? AddressBook::localizedLabel(entry.label) : entry.label;
            entries.emplace_back(PlistDictionary { { std::move(label), entry.value } });
        }
        return entries;
    }

    // Goes the other way from entriesOf, but takes an item with several pairs as several entries.
    // Items that are no dictionary and values unfit for the property are dropped. Labels are
    // passed on as found, not turned back from their localized text.
    std::vector<AddressBookEntry> entriesFrom(const PlistArray& items, ABPropertyID property)
    {
        std::vector<AddressBookEntry> entries;
        for (const auto& item : items) {
            const auto* pairs = item.dictionaryIf();
            if (!pairs)
                continue;
            for (const auto& [label, value] : *pairs)
                if (AddressBookPerson::valueFitsProperty(property, value))
                    entries.push_back({ label, value });
        }
        return entries;
    }

} // namespace

// The key is the number in decimal, so property 3 is stored under "3".
std::string ContactRecord::keyOf(ABPropertyID property)
{
    return std::to_string(property);
}

bool ContactRecord::fitsPropertyList(PlistDate date)
{
    // The property-list layer carries dates of every century; only what is no date at all (not a
    // number, or beyond the years a calendar writes) is left out.
    constexpr double tenThousandYears = 10000.0 * 365.25 * 86400.0;
    // The limit is 10000 × 365.25 × 86400 = 315,576,000,000 seconds on either side of the origin.
    // An infinite or not-a-number date stays so after the subtraction and fails the first test.
    double kept = date.secondsSince1970 - propertyListEpoch;
    return std::isfinite(kept) && std::abs(kept) < tenThousandYears;
}

PlistDictionary ContactRecord::fromPerson(const AddressBookPerson& person)
{
    // Room for what the person holds, not for every field there is: twice the size for a typical
    // person, and past the sizes the allocator keeps at hand for reuse.
    std::size_t fields = 2;
    // The count starts at 2 for the record id and the status. A person with a first name, a last
    // name and some phone numbers gives 5, however many numbers there are.
    for (auto property : kABPersonSingleValueProperties)
        fields += person.value(property) ? 1 : 0;
    for (auto property : kABPersonMultiValueProperties)
        fields += person.entries(property).empty() ? 0 : 1;
    PlistDictionary record;
    record.reserve(fields);
    record.append(recordIdKey, PlistValue(static_cast<int>(person.recordId())));
    record.append(statusKey, PlistValue(statusNew));
    for (auto property : kABPersonSingleValueProperties) {
        // A date the property list cannot carry is left out rather than sent wrong; the person
        // in the book keeps it.
        if (const auto* value = person.value(property); value && fitsRecord(*value))
            record.append(keyOf(property), *value);
    }
    for (auto property : kABPersonMultiValueProperties) {
        auto entries = entriesOf(person, property);
        // A field without entries gets no key at all, so writing the record back leaves that field
        // of the person untouched.
        if (!entries.empty())
            record.append(keyOf(property), PlistValue(std::move(entries)));
    }
    return record;
}

// Only what the record holds in a usable type is written. An absent or mistyped field leaves the
// person's value as it is, so leaving a key out clears nothing, whereas an empty text is written
// like any other. The record id and the status stay in the record.
void ContactRecord::writeToPerson(const PlistDictionary& record, AddressBookPerson& person)
{
    for (auto property : kABPersonTextProperties)
        if (const auto* value = record.find(keyOf(property)); value && value->isString())
            person.setValue(property, *value);
    if (const auto* birthday = record.find(keyOf(kABPersonBirthdayProperty)); birthday && birthday->isDate())
        person.setValue(kABPersonBirthdayProperty, *birthday);

    for (auto property : kABPersonMultiValueProperties) {
        const auto* items = record.find(keyOf(property));
        if (!items || !items->isArray())
            continue;
        auto entries = entriesFrom(items->array(), property);
        // Replace the field only with something: a list of nothing but malformed entries would
        // otherwise wipe what the person has.
        if (!entries.empty())
            person.setEntries(property, std::move(entries));
    }
}

namespace {

    std::optional<ABRecordID> recordIdFrom(const PlistValue* value)
    {
        if (!value || !value->isInteger())
            return std::nullopt;
        auto number = value->integer().asSigned();
        // Read as signed, an unsigned number above INT64_MAX turns negative and could slip through
        // the range test below: 2^64 - 1 would pass as -1.
        if (value->integer().isUnsigned && value->integer().bits > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        // Refused rather than cut to 32 bits, where 4294967297 would become record 1.
        if (number < INT32_MIN || number > INT32_MAX)
            return std::nullopt;
        return static_cast<ABRecordID>(number);
    }

    bool sameModificationDateValue(const PlistValue* firstDate, const PlistValue* secondDate)
    {
        // With at least one pointer null, they are equal only if both are: two missing dates
        // match, one missing date does not.
        if (!firstDate || !secondDate)
            return firstDate == secondDate;
        if (firstDate->isDate() && secondDate->isDate())
            return secondsAsKept(firstDate->date()) == secondsAsKept(secondDate->date());
        return *firstDate == *secondDate;
    }

} // namespace

std::optional<ABRecordID> ContactRecord::recordId(const PlistDictionary& record)
{
    return recordIdFrom(record.find(recordIdKey));
}

// Collects the id and the modification date in one pass and works out the date's seconds once, for
// identities that are compared repeatedly. The modified pointer leads into the record, so the
// identity is valid only while that record lives unchanged.
ContactRecord::Identity ContactRecord::identityOf(const PlistDictionary& record)
{
    // Built once and kept, since keyOf makes a new string on each call.
    static const std::string modifiedKey = keyOf(kABPersonModificationDateProperty);
    constexpr std::string_view idKey = recordIdKey;
    const PlistValue* id = nullptr;
    const PlistValue* modified = nullptr;
    // The first of equal keys wins, as find() answers it.
    for (const auto& [key, value] : record) {
        if (!id && key == idKey)
            id = &value;
        else if (!modified && key == modifiedKey)
            modified = &value;
        if (id && modified)
            break;
    }
    Identity identity { recordIdFrom(id), modified, std::nullopt };
    if (modified && modified->isDate())
        identity.modifiedSecondsAsKept = secondsAsKept(modified->date());
    return identity;
}

std::string ContactRecord::status(const PlistDictionary& record)
{
    const auto* value = record.find(statusKey);
    return value && value->isString() ? value->string() : std::string();
}

// The record is taken by value, so the caller's own stays as it was unless it is moved in.
PlistDictionary ContactRecord::withStatus(PlistDictionary record, const char* status)
{
    record.set(statusKey, PlistValue(status));
    return record;
}

bool ContactRecord::sameModificationDate(const PlistDictionary& first, const PlistDictionary& second)
{
    const auto key = keyOf(kABPersonModificationDateProperty);
    return sameModificationDateValue(first.find(key), second.find(key));
}

bool ContactRecord::sameModificationDate(const Identity& first, const Identity& second)
{
    // Two real dates are settled by the seconds identityOf worked out. A missing or mistyped date
    // falls back to the rule the record overload uses, so both overloads agree.
    if (first.modifiedSecondsAsKept && second.modifiedSecondsAsKept)
        return *first.modifiedSecondsAsKept == *second.modifiedSecondsAsKept;
    return sameModificationDateValue(first.modified, second.modified);
}

// A missing name part counts as an empty one, and all three parts must match. Two records with the
// first name "Ann" at different companies are the same person; two without any name at different
// companies are not.
bool ContactRecord::sameNames(const PlistDictionary& first, const PlistDictionary& second)
{
    auto textOf = [](const PlistDictionary& record, ABPropertyID property) {
        const auto* value = record.find(keyOf(property));
        return value && value->isString() ? value->string() : std::string();
    };
    bool named = false;
    for (auto property : { kABPersonFirstNameProperty, kABPersonMiddleNameProperty, kABPersonLastNameProperty }) {
        auto text = textOf(first, property);
        if (text != textOf(second, property))
            return false;
        // Looking at the first record is enough, because the texts are known to be equal here.
        named = named || !text.empty();
    }
    // A person changes company and stays the same person; only one known by a company alone is
    // told apart by it.
    return named || textOf(first, kABPersonOrganizationProperty) == textOf(second, kABPersonOrganizationProperty);
}

// Tells whether writing incoming over local would bring nothing new. It walks the same fields
// under the same type conditions as writeToPerson, so a field added to one belongs in the other.
// Fields that incoming lacks are not compared, and local may hold more.
bool ContactRecord::alreadyHolds(const PlistDictionary& local, const PlistDictionary& incoming)
{
    auto holds = [&](ABPropertyID property, const PlistValue& value) {
        const auto* held = local.find(keyOf(property));
        // A field missing from local counts as not held, even when the incoming text is empty.
        return held && sameAsKept(*held, value);
    };
    for (auto property : kABPersonTextProperties)
        if (const auto* value = incoming.find(keyOf(property)); value && value->isString() && !holds(property, *value))
            return false;
    if (const auto* birthday = incoming.find(keyOf(kABPersonBirthdayProperty));
        birthday && birthday->isDate() && !holds(kABPersonBirthdayProperty, *birthday))
        return false;
    for (auto property : kABPersonMultiValueProperties) {
        const auto* items = incoming.find(keyOf(property));
        if (!items || !items->isArray())
            continue;
        // Compared in the form the person would be read back in: labels shown, unfit entries gone.
        PlistArray readBack;
        for (auto& entry : entriesFrom(items->array(), property)) {
            std::string label
                = hasShownLabels(property) ? AddressBook::localizedLabel(entry.label) : std::move(entry.label);
            readBack.emplace_back(PlistDictionary { { std::move(label), std::move(entry.value) } });
        }
        // A list left with no usable entries is passed over, as writeToPerson would not write it.
        // Otherwise the lists are compared position by position, so the same entries in another
        // order count as different.
        if (!readBack.empty() && !holds(property, PlistValue(std::move(readBack))))
            return false;
    }
    return true;
}

} // namespace veltrane
