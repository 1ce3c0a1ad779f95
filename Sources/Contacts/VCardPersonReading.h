#pragma once

#include "Contacts/VCard.h"
#include "Contacts/VCardContentLine.h"
#include "Platform/AddressBookPerson.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltrane {

// One card's properties turned into a person. Fields the book keeps once (organisation, job
// title) take the first value and later ones go into the note; several notes share the note
// field; whatever the book has no place for is named in a notice.
class VCardPersonReading {
public:
    // How the card's text is decoded: values without a charset of their own are in
    // `undeclaredCharset`; in a file that was Unicode already only encoded values carry other bytes.
    struct Decoding {
        std::string undeclaredCharset = "UTF-8";
        bool fileIsUnicode = false;
    };
    VCardPersonReading(int beganAt, Decoding decoding);

    void apply(const VCardContentLine& line);
    // The person; nothing when the card held nothing the book keeps.
    std::optional<AddressBookPerson> finish();
    std::vector<VCard::Problem> takeNotices() { return std::move(_notices); }

private:
    std::string textOf(const VCardContentLine& line) const;
    void applyPhoto(const VCardContentLine& line);
    void applyOrganization(const std::string& value);
    void applyName(std::vector<std::string> parts);
    void applyBirthday(const VCardContentLine& line, const std::string& value);
    void applyDate(const VCardContentLine& line, const std::string& value, const std::string& label);
    bool applyEntry(const VCardContentLine& line, const std::string& value);
    void addEntry(const VCardContentLine& line, ABPropertyID property, PlistValue value, std::string label);
    void setText(ABPropertyID property, const std::string& text);
    void notice(int line, std::string message) { _notices.push_back({ line, std::move(message) }); }

    int _beganAt;
    Decoding _decoding;
    AddressBookPerson _person;
    std::string _formattedName;
    bool _named = false;
    std::vector<std::string> _noteParagraphs;
    std::vector<std::string> _keptInNote; // a second organisation or job title
    std::vector<std::string> _nicknames;
    std::map<std::string, std::string> _groupLabels;
    std::vector<std::pair<std::string, std::pair<ABPropertyID, std::size_t>>> _grouped;
    std::set<std::string> _notKept;
    std::vector<VCard::Problem> _notices;
};

} // namespace veltrane
