#pragma once

#include "Platform/AddressBookPerson.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// vCards for the address book. Written as vCard 3.0 (what other programs read); read as phones and
// address books export them: 2.1 with quoted-printable values, bare parameters and CHARSET
// parameters, 3.0 and 4.0, any line ending (CRLF, LF, CR CR LF, CR), UTF-8 or UTF-16 with or without
// a byte-order mark, and 8-bit text in a legacy code page that no CHARSET names. Names with prefix
// and suffix, organisation with every unit, job title, notes, nickname, birthday (with or without a
// year), phones, e-mail, URLs, addresses with every component, instant messaging with its service
// (IMPP and the X- properties of each service), dates (anniversaries) and the picture, with their
// labels (TYPE lists, Apple-style group labels). What the book has no field for is reported.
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
        std::vector<Problem> problems; // cards left out
        // What was read otherwise than written (the code page of 8-bit text), or not kept at all.
        std::vector<Problem> notices;
        // Why the input is no vCard file at all (a web page saved under a .vcf name); empty when it is one.
        std::string refusal;
    };
    // Every whole card of `text`; malformed lines inside a card are skipped, and a card without its
    // END, or holding nothing the book keeps, is reported and left out. Input past maximumBytes
    // reads as nothing.
    static Reading read(std::string_view text);
    static std::vector<AddressBookPerson> parse(std::string_view text) { return read(text).people; }

    static constexpr std::size_t maximumBytes = 32u << 20;
    // The year a birthday without one is kept in (the book stores whole dates).
    static constexpr int yearOfYearlessBirthdays = 1604;
};

} // namespace veltrane
