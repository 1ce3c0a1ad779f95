#pragma once

#include "Platform/AddressBookProperty.h"
#include "Platform/PlistValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

// One entry of a multi-valued field: its raw label (possibly empty) and its value (text, date, or
// a dictionary of texts, as the field demands).
struct AddressBookEntry {
    std::string label;
    PlistValue value;
    bool operator==(const AddressBookEntry&) const = default;
};

// A person of the address book as a value: single-valued fields and multi-valued fields, each
// present only when it holds something. Setters refuse a value of the wrong kind for the field.
class AddressBookPerson {
public:
    ABRecordID recordId() const { return _recordId; }
    void setRecordId(ABRecordID recordId) { _recordId = recordId; }

    const PlistValue* value(ABPropertyID property) const;
    std::string text(ABPropertyID property) const;
    // False (and nothing changed) when `property` is not single-valued or the kind is wrong.
    bool setValue(ABPropertyID property, PlistValue value);
    void removeValue(ABPropertyID property);

    // Empty when the person has no entry for the field.
    const std::vector<AddressBookEntry>& entries(ABPropertyID property) const;
    // Replaces the whole field; an empty list removes it. False when an entry has the wrong kind.
    bool setEntries(ABPropertyID property, std::vector<AddressBookEntry> entries);

    std::optional<PlistDate> modificationDate() const;

    // The person's picture (the bytes of an image file), kept by the book beside the fields.
    const std::vector<std::uint8_t>& imageData() const { return _imageData; }
    void setImageData(std::vector<std::uint8_t> bytes) { _imageData = std::move(bytes); }
    bool hasImage() const { return !_imageData.empty(); }

    static bool valueFitsProperty(ABPropertyID property, const PlistValue& value);

    bool operator==(const AddressBookPerson&) const = default;

private:
    ABRecordID _recordId = kABRecordInvalidID;
    std::map<ABPropertyID, PlistValue> _values;
    std::map<ABPropertyID, std::vector<AddressBookEntry>> _entries;
    std::vector<std::uint8_t> _imageData;
};

} // namespace veltrane
