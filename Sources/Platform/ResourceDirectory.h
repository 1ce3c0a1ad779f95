#pragma once

#include <filesystem>

namespace veltrane {

// Where the application's resources (artwork, layouts, the profile template, "PList") are: the
// folder named by $VELTRANE_RESOURCES_DIR; else, for an installed program, share/veltrane/Resources
// beside its bin/ folder; else the source tree this binary was built from. An installed program
// thus never reads the build tree, and a built one runs in place.
class ResourceDirectory {
public:
    static std::filesystem::path path();
    // The installed folder for a program at `executable` (which need not exist).
    static std::filesystem::path installedBeside(const std::filesystem::path& executable);
};

} // namespace veltrane
