#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrane {

class PlistValue;

// A property-list dictionary that keeps its keys in insertion (file) order. Lookups are linear:
// the dictionaries the system exchanges hold a handful of keys each.
class PlistDictionary {
public:
    using Entry = std::pair<std::string, PlistValue>;

    PlistDictionary();
    PlistDictionary(std::initializer_list<Entry> entries);
    PlistDictionary(const PlistDictionary&);
    PlistDictionary(PlistDictionary&&) noexcept;
    PlistDictionary& operator=(const PlistDictionary&);
    PlistDictionary& operator=(PlistDictionary&&) noexcept;
    ~PlistDictionary();

    const PlistValue* find(std::string_view key) const;
    PlistValue* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // The text of the value under `key` (as PlistValue::text gives it); empty when it is missing.
    std::string textAt(std::string_view key) const;
    // Replaces the value in place when the key exists, so the key keeps its position.
    void set(std::string key, PlistValue value);
    bool remove(std::string_view key);
    void reserve(std::size_t count);
    // Gives back the room grown past its entries, for readers that built it one entry at a time.
    void shrinkToFit();
    // Appends without looking for an existing key; for parsers that already know keys are new.
    void append(std::string key, PlistValue value);
    // Appends the key with an empty value and answers that value, for parsers that fill it in place.
    PlistValue& appendEmpty(std::string key);

    std::size_t size() const;
    bool empty() const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;
    // Values may be changed in place; keys are not to be.
    std::vector<Entry>::iterator begin();
    std::vector<Entry>::iterator end();

    // Equal when both hold the same keys with equal values, whatever their order.
    bool operator==(const PlistDictionary& other) const;

private:
    std::vector<Entry> _entries;
};

} // namespace veltrane
