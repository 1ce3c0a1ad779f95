#pragma once

#include <filesystem>
#include <string_view>

namespace veltrane {

// Whole-file writes that a crash cannot tear: the bytes go to a sibling temporary file, are synced,
// and replace the target with one rename. Readers see the old file or the new one, never a mix.
class AtomicFile {
public:
    // Creates missing parent folders. `mode` applies to the new file (0600 for secrets).
    static bool write(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0644);
};

} // namespace veltrane
