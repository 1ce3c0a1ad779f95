#pragma once

#include <filesystem>

namespace veltrane {

// What the home holds is for its owner alone: folders are made 0700 and files 0600 when they are
// created, never widened first and narrowed after (another user could open them in between).
class OwnerOnly {
public:
    // Makes `folder` and every missing parent, each new one 0700. Folders already there are left as
    // they are. True when `folder` is a folder afterwards.
    static bool createFolders(const std::filesystem::path& folder);
    // Makes an empty 0600 file at `path` when nothing is there (for stores that a library creates,
    // such as SQLite, which would otherwise follow the umask). True when a file is there afterwards.
    static bool createFile(const std::filesystem::path& path);

    static constexpr unsigned folderMode = 0700;
    static constexpr unsigned fileMode = 0600;
};

} // namespace veltrane
