/*
 * Creates folders and files with the owner-only mode passed to the creating call itself.
 * createFile first runs createFolders on the parent, which recurses up to the nearest existing
 * folder and makes the missing levels on its way back.
 */
#include "Platform/OwnerOnly.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane {

bool OwnerOnly::createFolders(const std::filesystem::path& folder)
{
    if (folder.empty())
        return true;
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return true;
    auto parent = folder.parent_path();
    if (parent != folder && !createFolders(parent))
        return false;
    // EEXIST passes because the folder may have appeared since the check above; the final check
    // still answers false if the name is not a folder.
    if (::mkdir(folder.c_str(), static_cast<mode_t>(folderMode)) != 0 && errno != EEXIST)
        return false;
    return std::filesystem::is_directory(folder, error);
}

bool OwnerOnly::createFile(const std::filesystem::path& path)
{
    if (!createFolders(path.parent_path()))
        return false;
    // Without O_TRUNC or O_EXCL, a file already there keeps its contents and mode.
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(fileMode));
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

} // namespace veltrane
