#pragma once

#include "Platform/PlistValue.h"

#include <string>
#include <string_view>

namespace veltrane {

// A value kept to be written more than once, whole and one entry alone: a first backup posts the
// whole address book inside its upload and keeps the same records as its snapshot, and the one
// value gives both texts, on whichever threads they are wanted.
class PlistNodeTree {
public:
    explicit PlistNodeTree(PlistValue value);

    // The XML of the value, as PlistValue::toXml() writes it (empty for a value too deep).
    std::string toXml() const;
    // The XML of the value under `key` of a dictionary, as that value's own toXml() writes it;
    // empty when the value is no dictionary or holds no such key.
    std::string entryToXml(std::string_view key) const;

private:
    PlistValue _value;
};

} // namespace veltrane
