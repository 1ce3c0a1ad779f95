#pragma once

#include "Platform/AddressBookPerson.h"

#include <string>
#include <vector>

namespace veltrane {

class AddressBook;

// Adds the persons read from a file to the book, all in one transaction. A person identical to one
// already there (or earlier in the same file) is skipped and counted: importing the same export
// twice must not double everyone.
class ContactsImport {
public:
    struct Report {
        int imported = 0;
        int identical = 0;
        int failed = 0; // could not be saved
    };
    static Report addToBook(AddressBook& book, const std::vector<AddressBookPerson>& people);

    // What makes two persons the same for an import: their names (first, middle, last), phone
    // numbers, e-mail and postal addresses, each list taken in any order. Labels, notes and the
    // rest do not count.
    static std::string identityOf(const AddressBookPerson& person);
};

} // namespace veltrane
