#include "Platform/ResourceDirectory.h"

#include "BuildPaths.h"

#include <cstdlib>

namespace veltrane {

namespace {

    std::filesystem::path find()
    {
        if (const char* folder = std::getenv("VELTRANE_RESOURCES_DIR"); folder && *folder)
            return folder;
        std::error_code error;
        auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error) {
            auto installed = ResourceDirectory::installedBeside(executable);
            if (std::filesystem::is_directory(installed, error))
                return installed;
        }
        return VELTRANE_RESOURCES_DIR;
    }

} // namespace

std::filesystem::path ResourceDirectory::path()
{
    // Looked up once: the answer cannot change while the program runs.
    static const std::filesystem::path folder = find();
    return folder;
}

std::filesystem::path ResourceDirectory::installedBeside(const std::filesystem::path& executable)
{
    return executable.parent_path().parent_path() / "share" / "veltrane" / "Resources";
}

} // namespace veltrane
