/*
 * Replaces a file's contents through a temporary file beside it: the bytes are written and synced
 * there, then a rename puts them under the target's name, and a last sync covers the folder entry.
 * A failure before or at the rename removes the temporary file, leaves the target as it was and
 * returns false.
 */
#include "Platform/AtomicFile.h"

#include "Platform/OwnerOnly.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane {

namespace {

    bool writeAll(int descriptor, std::string_view bytes)
    {
        // write may accept part of the buffer: if 4 of 10 bytes go out, the next round sends the
        // other 6. EINTR means nothing was taken, so the same bytes are tried again.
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

    // Makes the rename itself durable. Errors are ignored because the new contents are already in
    // place by then.
    void syncFolder(const std::filesystem::path& folder)
    {
        int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0) {
            ::fsync(descriptor);
            ::close(descriptor);
        }
    }

    // The umask as the kernel reports it; reading it this way leaves it untouched for other threads.
    std::optional<unsigned> reportedUmask()
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with("Umask:"))
                return static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8));
        }
        return std::nullopt;
    }

} // namespace

unsigned AtomicFile::umaskFileMode()
{
    unsigned mask = 0;
    if (auto reported = reportedUmask()) {
        mask = *reported;
    } else {
        // umask tells the old mask only by setting a new one, so the second call puts the old one
        // back.
        mask = ::umask(022);
        ::umask(static_cast<mode_t>(mask));
    }
    // A umask of 022 gives 0644.
    return 0666U & ~mask;
}

bool AtomicFile::write(const std::filesystem::path& path, std::string_view bytes, Access access)
{
    auto folder = path.parent_path();
    if (!OwnerOnly::createFolders(folder))
        return false;

    // Same folder as the target, since rename cannot cross file systems. "notes.txt" becomes
    // ".notes.txt.XXXXXX", and mkstemp overwrites the X's in this string, which then holds the
    // real name.
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    // mkstemp makes the file 0600, which is what the home wants; an export is widened to what the
    // umask allows.
    bool ok = access == Access::OwnerOnly || ::fchmod(descriptor, static_cast<mode_t>(umaskFileMode())) == 0;
    // The sync comes before the rename, or a crash could leave the target's name on incomplete
    // data.
    ok = ok && writeAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    // close stands first in the expression so that the descriptor is released even after an
    // earlier failure.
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
