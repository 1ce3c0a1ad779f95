// The address-book endpoints' answers: the status, the records of a version, and each record
// written into a person as a restore does.
#include "Contacts/ContactsAnswer.h"
#include "Contacts/ContactRecord.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view body(reinterpret_cast<const char*>(data), size);
    if (auto status = ContactsAnswer::parseStatus(body); status && status->latest)
        (void)ContactsAnswer::wholeNumber(status->latest->count);
    if (auto records = ContactsAnswer::parseRecordList(body)) {
        for (const auto& item : *records) {
            const auto* record = item.dictionaryIf();
            if (!record)
                continue;
            (void)ContactRecord::recordId(*record);
            (void)ContactRecord::sameModificationDate(*record, *record);
            AddressBookPerson person;
            ContactRecord::writeToPerson(*record, person);
            (void)ContactRecord::fromPerson(person);
        }
    }
    return 0;
}
