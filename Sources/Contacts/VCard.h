#pragma once

#include "Platform/AddressBookPerson.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// vCard 3.0 reading and writing for the address book: names, organisation and department, job
// title, note, nickname, birthday, phones, e-mail, URLs, addresses and instant messaging, each
// entry with its label (the TYPE parameter). Other properties are ignored when read.
class VCard {
public:
    static std::string write(const std::vector<AddressBookPerson>& people);
    // Every card of `text`; malformed lines are skipped, never fatal. Input past
    // maximumBytes reads as nothing.
    static std::vector<AddressBookPerson> parse(std::string_view text);

    static constexpr std::size_t maximumBytes = 32u << 20;
};

} // namespace veltrane
