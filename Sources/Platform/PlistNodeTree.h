#pragma once

#include "Platform/PlistValue.h"

#include <string>
#include <string_view>

namespace veltrane {

// A value as libplist's node tree, kept to be written more than once. Building the tree is most
// of what writing costs: a first backup posts the whole address book inside its upload and keeps
// the same records as its snapshot, and one tree gives both texts.
class PlistNodeTree {
public:
    // Nothing is built for a value nested deeper than a property list may be; its texts are empty.
    explicit PlistNodeTree(const PlistValue& value);
    ~PlistNodeTree();
    PlistNodeTree(const PlistNodeTree&) = delete;
    PlistNodeTree& operator=(const PlistNodeTree&) = delete;

    // The XML of the value, as PlistValue::toXml() writes it.
    std::string toXml() const;
    // The XML of the value under `key` of a dictionary, as that value's own toXml() writes it;
    // empty when the value is no dictionary or holds no such key.
    std::string entryToXml(std::string_view key) const;

private:
    void* _root = nullptr;
};

} // namespace veltrane
