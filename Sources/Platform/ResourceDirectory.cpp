#include "Platform/ResourceDirectory.h"

#include "BuildPaths.h"

#include <cstdlib>

namespace veltrane {

namespace {

    // Where this program's resources are when no variable names them: looked up once, since the
    // answer cannot change while the program runs.
    std::filesystem::path besideTheProgram()
    {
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
    // The variable is read each time: a tool or test may point it elsewhere while running.
    if (const char* folder = std::getenv("VELTRANE_RESOURCES_DIR"); folder && *folder)
        return folder;
    static const std::filesystem::path folder = besideTheProgram();
    return folder;
}

std::filesystem::path ResourceDirectory::installedBeside(const std::filesystem::path& executable)
{
    return executable.parent_path().parent_path() / "share" / "veltrane" / "Resources";
}

} // namespace veltrane
