#pragma once

#include "Platform/AddressBookPerson.h"
#include "Platform/PlistValue.h"

#include <optional>
#include <string>

namespace veltrane {

// The flat dictionary form of an address-book person that backups store and upload: "200" is the
// record identifier, "100" the change status, and each field the person holds sits under the
// decimal text of its property identifier.
class ContactRecord {
public:
    static constexpr const char* recordIdKey = "200";
    static constexpr const char* statusKey = "100";
    static constexpr const char* statusNew = "NEW";
    static constexpr const char* statusUpdate = "UPDATE";
    static constexpr const char* statusDelete = "DELETE";

    static std::string keyOf(ABPropertyID property);

    // The record of `person`, saying "NEW". Labels of phones, URLs, dates and e-mail addresses are
    // the shown texts; those of instant messaging and addresses stay raw.
    static PlistDictionary fromPerson(const AddressBookPerson& person);
    // Writes the fields `record` holds into `person`, leaving the others as they are. Values of
    // the wrong kind are skipped, so a malformed record never clears a field.
    static void writeToPerson(const PlistDictionary& record, AddressBookPerson& person);

    // The record identifier, when the record holds one that fits.
    static std::optional<ABRecordID> recordId(const PlistDictionary& record);
    // The record identifier and the modification date (null when the record has none), found in
    // one look over the record's entries; a date also as the whole seconds a snapshot keeps, so
    // comparing two identities need not go back to the records.
    struct Identity {
        std::optional<ABRecordID> recordId;
        const PlistValue* modified = nullptr;
        std::optional<double> modifiedSecondsAsKept;
    };
    static Identity identityOf(const PlistDictionary& record);
    static std::string status(const PlistDictionary& record);
    static PlistDictionary withStatus(PlistDictionary record, const char* status);

    // Whether two records carry the same modification date, to the whole second that a property
    // list keeps (a date read back from a snapshot has lost its fractions).
    static bool sameModificationDate(const PlistDictionary& first, const PlistDictionary& second);
    // The same for the two records the identities were taken from.
    static bool sameModificationDate(const Identity& first, const Identity& second);
    // Whether a property list can carry `date` at all (any date of a calendar year below 10000).
    static bool fitsPropertyList(PlistDate date);
    // Whether the two records name the same person: first, middle and last name, or, for persons
    // with none of these, the organisation.
    static bool sameNames(const PlistDictionary& first, const PlistDictionary& second);
    // Whether writing `incoming` into the person `local` was read from would leave the person as
    // it is: every field `incoming` holds (its identifier, status and modification date aside)
    // is already there, dates to the whole second a property list keeps.
    static bool alreadyHolds(const PlistDictionary& local, const PlistDictionary& incoming);
};

} // namespace veltrane
