#pragma once

#include "Platform/AddressBookPerson.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// vCards for the address book. Written as vCard 3.0 (what other programs read); read as phones and
// address books export them: 2.1 with quoted-printable values and CHARSET parameters, 3.0 and 4.0,
// any line ending (CRLF, LF, CR CR LF, CR). Names with prefix and suffix, organisation and
// department, job title, note, nickname, birthday (with or without a year), phones, e-mail, URLs,
// addresses and instant messaging with their labels (TYPE lists, Apple-style group labels), and
// the picture. Other properties are ignored when read.
class VCard {
public:
    static std::string write(const std::vector<AddressBookPerson>& people);

    // A card that could not be read whole, and where it began.
    struct Problem {
        int line = 0;
        std::string message;
    };
    struct Reading {
        std::vector<AddressBookPerson> people;
        std::vector<Problem> problems;
    };
    // Every whole card of `text`; malformed lines inside a card are skipped, and a card without its
    // END is reported and left out. Input past maximumBytes reads as nothing.
    static Reading read(std::string_view text);
    static std::vector<AddressBookPerson> parse(std::string_view text) { return read(text).people; }

    static constexpr std::size_t maximumBytes = 32u << 20;
    // The year a birthday without one is kept in (the book stores whole dates).
    static constexpr int yearOfYearlessBirthdays = 1604;
};

} // namespace veltrane
