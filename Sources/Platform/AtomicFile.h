#pragma once

#include <filesystem>
#include <string_view>

namespace veltrane {

// Whole-file writes that a crash cannot tear: the bytes go to a sibling temporary file, are synced,
// and replace the target with one rename. Readers see the old file or the new one, never a mix.
class AtomicFile {
public:
    // Who may read the new file: the home's files are its owner's alone; a file the user exports
    // (a vCard, a screenshot) gets the permissions the user's umask gives any new file.
    enum class Access { OwnerOnly, FollowUmask };

    // Creates missing parent folders, owner-only (0700).
    static bool write(const std::filesystem::path& path, std::string_view bytes, Access access = Access::OwnerOnly);

    // The permissions a new file gets under the process's umask (0666 less the umask).
    static unsigned umaskFileMode();
};

} // namespace veltrane
