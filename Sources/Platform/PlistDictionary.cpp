/*
 * Keeps the entries in one vector and searches it from the front. set and remove look for the key
 * first, while append and appendEmpty add at the end without looking, so their callers must keep
 * keys unique. Pointers and references to values point into the vector, and adding or removing
 * entries can invalidate them.
 */
#include "Platform/PlistDictionary.h"

#include "Platform/PlistValue.h"

#include <algorithm>

namespace veltrane {

// The special members are defaulted here because the header only declares PlistValue, and they
// need its complete type.
PlistDictionary::PlistDictionary() = default;
PlistDictionary::PlistDictionary(std::initializer_list<Entry> entries)
{
    // Going through set means a key listed twice keeps its first position and takes the last
    // value.
    for (const auto& entry : entries)
        set(entry.first, entry.second);
}
PlistDictionary::PlistDictionary(const PlistDictionary&) = default;
PlistDictionary::PlistDictionary(PlistDictionary&&) noexcept = default;
PlistDictionary& PlistDictionary::operator=(const PlistDictionary&) = default;
PlistDictionary& PlistDictionary::operator=(PlistDictionary&&) noexcept = default;
PlistDictionary::~PlistDictionary() = default;

const PlistValue* PlistDictionary::find(std::string_view key) const
{
    for (const auto& entry : _entries)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

std::string PlistDictionary::textAt(std::string_view key) const
{
    const PlistValue* value = find(key);
    // A missing key and a value whose text is empty give the same answer; use find to tell them
    // apart.
    return value ? value->text() : std::string();
}

PlistValue* PlistDictionary::find(std::string_view key)
{
    // std::as_const selects the const overload; without it this function would call itself without
    // end. Casting const away is sound because this object is not const here.
    return const_cast<PlistValue*>(std::as_const(*this).find(key));
}

void PlistDictionary::set(std::string key, PlistValue value)
{
    if (auto* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    _entries.emplace_back(std::move(key), std::move(value));
}

void PlistDictionary::append(std::string key, PlistValue value)
{
    _entries.emplace_back(std::move(key), std::move(value));
}

bool PlistDictionary::remove(std::string_view key)
{
    auto found = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& entry) { return entry.first == key; });
    if (found == _entries.end())
        return false;
    // Later entries move down one place, so the order of the rest is kept.
    _entries.erase(found);
    return true;
}

PlistValue& PlistDictionary::appendEmpty(std::string key)
{
    // The reference lasts until the vector next grows, so the value should be filled before
    // another key is added.
    return _entries.emplace_back(std::move(key), PlistValue()).second;
}

void PlistDictionary::reserve(std::size_t count)
{
    _entries.reserve(count);
}
void PlistDictionary::shrinkToFit()
{
    _entries.shrink_to_fit();
}

std::size_t PlistDictionary::size() const
{
    return _entries.size();
}
bool PlistDictionary::empty() const
{
    return _entries.empty();
}
std::vector<PlistDictionary::Entry>::const_iterator PlistDictionary::begin() const
{
    return _entries.begin();
}
std::vector<PlistDictionary::Entry>::const_iterator PlistDictionary::end() const
{
    return _entries.end();
}
std::vector<PlistDictionary::Entry>::iterator PlistDictionary::begin()
{
    return _entries.begin();
}
std::vector<PlistDictionary::Entry>::iterator PlistDictionary::end()
{
    return _entries.end();
}

bool PlistDictionary::operator==(const PlistDictionary& other) const
{
    if (size() != other.size())
        return false;
    // Looking one way is enough: with unique keys and equal sizes, finding every key of ours in
    // the other leaves it no extra ones.
    return std::all_of(_entries.begin(), _entries.end(), [&](const Entry& entry) {
        const auto* theirs = other.find(entry.first);
        return theirs && *theirs == entry.second;
    });
}

} // namespace veltrane
