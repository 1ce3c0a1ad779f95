#pragma once

#include "Platform/AddressBookProperty.h"
#include "Platform/PlistValue.h"

#include <ostream>
#include <string>

namespace veltrane::cli {

// A contact record as `contacts show` prints it: its keys, which the record carries as decimal
// property identifiers ("1", "11") and "200"/"100", under their names ("firstName", "phone",
// "recordId", "changeStatus"). A key without a name is kept as it is.
class ContactRecordText {
public:
    // The person's picture, shown beside the record's fields.
    static constexpr const char* imageKey = "image";

    static std::string propertyName(ABPropertyID property);
    static std::string nameOfKey(const std::string& key);

    // The record with every key named; the values stay as they are.
    static PlistDictionary named(const PlistDictionary& record);
    // One line per value: "name<TAB>value", or "name<TAB>label<TAB>value" for a multi-valued
    // field; dates read YYYY-MM-DD (birthday and dates) or YYYY-MM-DDTHH:MM:SSZ, and a
    // dictionary value (instant messaging, address) as "key=value" pairs joined by "; ", and
    // data (the picture) as its size and kind.
    static void print(const PlistDictionary& record, std::ostream& out);
};

} // namespace veltrane::cli
