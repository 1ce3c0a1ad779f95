#include "Platform/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane {

namespace {

    bool writeAll(int descriptor, std::string_view bytes)
    {
        while (!bytes.empty()) {
            ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    void syncFolder(const std::filesystem::path& folder)
    {
        int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0) {
            ::fsync(descriptor);
            ::close(descriptor);
        }
    }

} // namespace

bool AtomicFile::write(const std::filesystem::path& path, std::string_view bytes, unsigned mode)
{
    std::error_code ignored;
    auto folder = path.parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);

    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    bool ok = ::fchmod(descriptor, static_cast<mode_t>(mode)) == 0 && writeAll(descriptor, bytes)
        && ::fsync(descriptor) == 0;
    ok = (::close(descriptor) == 0) && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

} // namespace veltrane
