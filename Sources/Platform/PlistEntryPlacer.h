#pragma once

#include "Platform/PlistValue.h"

#include <string>
#include <unordered_set>

namespace veltrane {

// Where a reader puts each value of a dictionary it reads: a fresh entry, or, for a key already
// read, the earlier entry emptied, so that the last value wins in the first one's place (as other
// readers do). Lookups stay linear while the dictionary is small, and hashed once it grows.
class PlistEntryPlacer {
public:
    explicit PlistEntryPlacer(PlistDictionary& entries)
        : _entries(entries)
    {
    }

    PlistValue& slot(std::string key);

private:
    PlistDictionary& _entries;
    std::unordered_set<std::string> _keys; // filled once the dictionary outgrows a linear look
};

} // namespace veltrane
