/*
 * Picks the slot for each key read, scanning the entries for a repeat while there are fewer than
 * 16 and asking a key set after that.
 */
#include "Platform/PlistEntryPlacer.h"

namespace veltrane {

PlistValue& PlistEntryPlacer::slot(std::string key)
{
    constexpr std::size_t scanLimit = 16;
    bool repeated = false;
    if (_entries.size() < scanLimit) {
        repeated = _entries.contains(key);
    } else {
        // The set starts with the keys placed during the scanning phase, or their repeats would go
        // unnoticed.
        if (_keys.empty())
            for (const auto& entry : _entries)
                _keys.insert(entry.first);
        repeated = !_keys.insert(key).second;
    }
    if (!repeated)
        return _entries.appendEmpty(std::move(key));
    PlistValue& earlier = *_entries.find(key);
    // Emptying the slot keeps the earlier value's contents from mixing with the new one.
    earlier = PlistValue();
    return earlier;
}

} // namespace veltrane
