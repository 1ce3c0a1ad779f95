#pragma once

// Header-only: both fault tables (the command line's and the screens') use it.
#include "Platform/PlistValue.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace veltrane::testsupport {

// What a handset keeps in its home, read whole, so that a fault table can tell afterwards what an
// exchange lost.
class StoredFiles {
public:
    // Every regular file below `home` by its relative path, but those starting with a skipped prefix.
    static StoredFiles read(const std::filesystem::path& home, const std::vector<std::string>& skipped = {})
    {
        StoredFiles stored;
        if (!std::filesystem::exists(home))
            return stored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
            auto relative = std::filesystem::relative(entry.path(), home).string();
            bool skip = !entry.is_regular_file();
            for (const auto& prefix : skipped)
                skip = skip || relative.starts_with(prefix);
            if (skip)
                continue;
            std::ifstream input(entry.path(), std::ios::binary);
            stored._files[relative] = std::string((std::istreambuf_iterator<char>(input)), {});
        }
        return stored;
    }

    // Each file of these gone from `after` (" PATH removed;") or changed in it (" PATH changed;"),
    // unless `mayChange` allows it by file name. The settings are compared without the traffic
    // baselines, which every traffic pass moves whatever the exchange did.
    std::string lostIn(const StoredFiles& after, const std::function<bool(const std::string&)>& mayChange) const
    {
        std::string lost;
        for (const auto& [path, bytes] : _files) {
            std::string name = std::filesystem::path(path).filename().string();
            auto found = after._files.find(path);
            if (found == after._files.end())
                lost += " " + path + " removed;";
            else if (mayChange(name))
                continue;
            else if (name == "Settings.plist" ? comparableSettings(found->second) != comparableSettings(bytes)
                                              : found->second != bytes)
                lost += " " + path + " changed;";
        }
        return lost;
    }

private:
    static std::string comparableSettings(const std::string& bytes)
    {
        auto settings = PlistValue::parse(bytes);
        if (!settings || !settings->isDictionary())
            return bytes;
        PlistDictionary kept;
        for (const auto& [key, value] : settings->dictionary())
            if (!key.starts_with("LastBase"))
                kept.set(key, value);
        return PlistValue(kept).toXml();
    }

    std::map<std::string, std::string> _files;
};

} // namespace veltrane::testsupport
