/*
 * Turns each person into one identity string and adds to the book only those whose string is not
 * known yet. The strings of the book's present persons fill a set first, and each person of the
 * list joins it when looked at, so one lookup finds duplicates of both kinds. The counts are final
 * only once the transaction has returned.
 */
#include "Contacts/ContactsImport.h"

#include "Platform/AddressBook.h"

#include <algorithm>
#include <unordered_set>

namespace veltrane {

namespace {

    // One field's values as sorted texts, a unit separator between them (it never appears in a name).
    std::string valuesOf(const AddressBookPerson& person, ABPropertyID property)
    {
        std::vector<std::string> values;
        for (const auto& entry : person.entries(property)) {
            if (const auto* parts = entry.value.dictionaryIf()) {
                std::string joined;
                for (const auto& [key, part] : *parts)
                    joined += key + "=" + part.text() + "\x1e";
                values.push_back(std::move(joined));
            } else if (property == kABPersonPhoneProperty) {
                // "138 0000-0000" and "13800000000" are the same number.
                std::string digits;
                // A plus is kept only before the first digit, so "+86 138" becomes "+86138", which
                // stays different from "138".
                for (char character : entry.value.text())
                    if ((character >= '0' && character <= '9') || (character == '+' && digits.empty()))
                        digits += character;
                values.push_back(std::move(digits));
            } else {
                values.push_back(entry.value.text());
            }
        }
        // Sorted, so two persons with the same entries in another order get the same text.
        std::sort(values.begin(), values.end());
        std::string joined;
        for (const auto& value : values)
            joined += value + "\x1f";
        return joined;
    }

} // namespace

std::string ContactsImport::identityOf(const AddressBookPerson& person)
{
    std::string identity;
    // The separator follows empty fields too, which keeps "Li" as a first name apart from "Li" as
    // a last name.
    for (auto property : { kABPersonFirstNameProperty, kABPersonMiddleNameProperty, kABPersonLastNameProperty })
        identity += person.text(property) + "\x1d";
    for (auto property : { kABPersonPhoneProperty, kABPersonEmailProperty, kABPersonAddressProperty })
        identity += valuesOf(person, property) + "\x1d";
    return identity;
}

ContactsImport::Report ContactsImport::addToBook(AddressBook& book, const std::vector<AddressBookPerson>& people)
{
    Report report;
    std::unordered_set<std::string> known;
    for (const auto& person : book.copyArrayOfAllPeople())
        known.insert(identityOf(person));
    bool saved = book.performChanges([&] {
        for (const auto& person : people) {
            if (!known.insert(identityOf(person)).second) {
                ++report.identical;
                continue;
            }
            if (book.addPerson(person))
                ++report.imported;
            else
                ++report.failed;
        }
        return true;
    });
    // Nothing of the batch was kept, so 5 imported and 1 failed become 0 and 6; the identical
    // count stands.
    if (!saved) {
        report.failed += report.imported;
        report.imported = 0;
    }
    return report;
}

} // namespace veltrane
