/*
 * Serves settings from a dictionary in memory that the first access fills from disk and only
 * save() writes back. Public methods take the lock and then call loadIfNeeded, which expects it
 * held. The mutex is not recursive, so string() goes through value() without locking first.
 */
#include "Core/SettingsStore.h"

#include "Platform/Sandbox.h"

#include <filesystem>

namespace veltrane {

SettingsStore& SettingsStore::shared()
{
    // Never deleted, so the store stays usable while other static objects are destroyed at exit.
    static SettingsStore* store = new SettingsStore();
    return *store;
}

void SettingsStore::loadIfNeeded()
{
    if (_loaded)
        return;
    // Set before the read, so a file that fails to load is not tried again on each access.
    _loaded = true;
    _file.emplace(Sandbox::documentsDirectory() / fileName);
    if (auto stored = _file->readPlist(PlistValue::Kind::Dictionary))
        _values = std::move(stored->dictionary());
}

std::optional<PlistValue> SettingsStore::value(std::string_view key)
{
    std::lock_guard guard(_lock);
    loadIfNeeded();
    if (const auto* found = _values.find(key))
        return *found;
    return std::nullopt;
}

std::optional<std::string> SettingsStore::string(std::string_view key)
{
    auto found = value(key);
    if (found && found->isString())
        return found->string();
    return std::nullopt;
}

void SettingsStore::setValue(std::string_view key, std::optional<PlistValue> value)
{
    std::lock_guard guard(_lock);
    loadIfNeeded();
    if (value)
        _values.set(std::string(key), std::move(*value));
    else
        _values.remove(key);
}

bool SettingsStore::save()
{
    std::lock_guard guard(_lock);
    // Without this, a save before any other access would have no file object and no stored values
    // to keep.
    loadIfNeeded();
    return _file->writePlist(PlistValue(_values));
}

bool SettingsStore::exists()
{
    std::lock_guard guard(_lock);
    loadIfNeeded();
    std::error_code ignored;
    // An unreadable file may still be on disk, so existence alone is not enough.
    return !_file->isUnreadable() && std::filesystem::exists(_file->path(), ignored);
}

bool SettingsStore::isUnreadable()
{
    std::lock_guard guard(_lock);
    loadIfNeeded();
    return _file->isUnreadable();
}

std::filesystem::path SettingsStore::path()
{
    std::lock_guard guard(_lock);
    loadIfNeeded();
    return _file->path();
}

PlistDictionary SettingsStore::snapshot()
{
    std::lock_guard guard(_lock);
    loadIfNeeded();
    return _values;
}

// Changes not yet saved are lost; the next access works out the path afresh.
void SettingsStore::resetForTesting()
{
    std::lock_guard guard(_lock);
    _loaded = false;
    _values = PlistDictionary();
    _file.reset();
}

} // namespace veltrane
