#pragma once

#include "Platform/PlistValue.h"
#include "Platform/StoreFile.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// The process-wide settings dictionary, persisted whole as "Settings.plist" in the documents
// directory. Loaded once on first use; every access holds one lock for just that access, so it may
// be used from the main thread and from workers alike. A file that cannot be read leaves the store
// empty (the handset starts unjoined) and is moved aside by the first save, never written over.
class SettingsStore {
public:
    static SettingsStore& shared();

    std::optional<PlistValue> value(std::string_view key);
    std::optional<std::string> string(std::string_view key);
    // Setting nothing removes the key. Changes memory only; call save() after.
    void setValue(std::string_view key, std::optional<PlistValue> value);
    // Writes the whole dictionary atomically; false (and memory unchanged) when it failed. An
    // unreadable file is moved aside first.
    bool save();
    // Whether a readable "Settings.plist" is on disk (the company directory's test that the device
    // joined).
    bool exists();
    // Whether the file on disk could not be read when the store was loaded, and has not been
    // replaced by a save since.
    bool isUnreadable();
    std::filesystem::path path();
    PlistDictionary snapshot();

    // Forgets the in-memory store so the next access loads again; for tests and a change of home.
    void resetForTesting();

    static constexpr const char* fileName = "Settings.plist";

private:
    SettingsStore() = default;
    void loadIfNeeded();

    std::mutex _lock;
    bool _loaded = false;
    PlistDictionary _values;
    // Made at load time: the home may change between tests.
    std::optional<StoreFile> _file;
};

// The keys the system keeps in the settings store.
namespace SettingsKey {
    inline constexpr const char* ServerUrl = "ServerUrl";
    inline constexpr const char* CodeKey = "CodeKey";
    inline constexpr const char* WizardDone = "WizardDone";
    inline constexpr const char* LastBaseWifiSent = "LastBaseWifiSent";
    inline constexpr const char* LastBaseWifiReceived = "LastBaseWifiReceived";
    inline constexpr const char* LastBaseWWANSent = "LastBaseWWANSent";
    inline constexpr const char* LastBaseWWANReceived = "LastBaseWWANReceived";
} // namespace SettingsKey

} // namespace veltrane
