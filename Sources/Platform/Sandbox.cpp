/*
 * Settles where the application's files live and hands out the folders below that home, making
 * them on request. The home starts as the one the environment gives, unless setHome replaces it,
 * and is read and changed under a single lock. prepareHome works on the path it is given and does
 * not set it, so the two calls are separate steps. Problems come back as sentences for the person,
 * with an empty optional meaning that all is well.
 */
#include "Platform/Sandbox.h"

#include "Platform/OwnerOnly.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace veltrane {

namespace {

    // Never destroyed: a worker still finishing an exchange while the process exits may ask for
    // the home (a transport failure looks for a staged network file in it).
    std::mutex& homeLock()
    {
        static std::mutex* lock = new std::mutex();
        return *lock;
    }
    // The first call works out the default home. Callers hold homeLock() for as long as they use
    // the reference.
    std::filesystem::path& currentHome()
    {
        static std::filesystem::path* home = new std::filesystem::path(Sandbox::defaultHome());
        return *home;
    }

    std::filesystem::path ensured(std::filesystem::path folder)
    {
        OwnerOnly::createFolders(folder);
        return folder;
    }

    // The home folder of the user's password entry; empty when there is none.
    std::filesystem::path passwordEntryHome()
    {
        long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf gives -1 when it has no suggested size; 16384 bytes are used then.
        std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
        passwd entry {};
        passwd* found = nullptr;
        // A user without an entry is no error to getpwuid_r: it returns 0 and leaves `found` null.
        // A home that is not an absolute path is turned down as well.
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir
            || *found->pw_dir != '/')
            return {};
        // The text lies in `buffer`, so it is copied into a path before the buffer goes away.
        return found->pw_dir;
    }

} // namespace

void Sandbox::setHome(const std::filesystem::path& home)
{
    std::lock_guard guard(homeLock());
    // Made absolute now, so a later change of working directory does not move the home.
    currentHome() = std::filesystem::absolute(home);
}

std::filesystem::path Sandbox::defaultHome()
{
    // A variable that is set but empty counts as unset, here and for the two below.
    if (const char* explicitHome = std::getenv("VELTRANE_HOME"); explicitHome && *explicitHome)
        return std::filesystem::absolute(explicitHome);
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "veltrane";
    std::filesystem::path user;
    if (const char* variable = std::getenv("HOME"); variable && *variable)
        user = variable;
    else
        user = passwordEntryHome();
    // Appending to an empty path would give a relative one, and the home would land in the working
    // directory.
    if (user.empty())
        return {};
    return user / ".local/share/veltrane";
}

std::optional<std::string> Sandbox::prepareHome(const std::filesystem::path& home)
{
    if (home.empty())
        return std::string("there is no home folder for this user; give one with --home DIR");
    if (!OwnerOnly::createFolders(home))
        return "the home folder " + home.string() + " cannot be made; give another with --home DIR";
    struct stat status { };
    // stat follows links, so a link to a folder passes, and the owner checked next is that of the
    // folder it leads to.
    if (::stat(home.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return "the home " + home.string() + " is no folder; give another with --home DIR";
    if (status.st_uid != ::geteuid())
        return "the home folder " + home.string()
            + " belongs to another user, who could read and steer it; give your own with --home DIR";
    // A home made before folders were owner-only.
    if ((status.st_mode & 077) != 0)
        ::chmod(home.c_str(), static_cast<mode_t>(OwnerOnly::folderMode));
    return std::nullopt;
}

std::filesystem::path Sandbox::home()
{
    std::lock_guard guard(homeLock());
    // Returned as a copy, since the lock ends with this call.
    return currentHome();
}

std::filesystem::path Sandbox::documentsDirectory()
{
    return ensured(home() / "Documents");
}
std::filesystem::path Sandbox::libraryDirectory()
{
    return ensured(home() / "Library");
}
std::filesystem::path Sandbox::cachesDirectory()
{
    return ensured(home() / "Library" / "Caches");
}

std::optional<std::string> Sandbox::whyUnwritable()
{
    // Read once, so both folders and the message speak of the same home.
    auto root = home();
    auto refusal = [&root](const std::string& reason) {
        return "the home folder " + root.string() + " cannot be written (" + reason + ")";
    };
    for (const auto& folder : { root / "Documents", root / "Library" / "Caches" }) {
        // The folders made for the look are taken away again, so that a look writes nothing.
        std::vector<std::filesystem::path> made;
        // Collected from the deepest upwards: with only the home present, the second folder gives
        // Library/Caches, then Library. Removal in that order finds each one already emptied.
        for (auto missing = folder; !std::filesystem::exists(missing) && missing.has_relative_path();
             missing = missing.parent_path())
            made.push_back(missing);
        std::optional<std::string> reason;
        if (!OwnerOnly::createFolders(folder)) {
            reason = refusal(std::strerror(errno));
        } else {
            // The process number keeps two programs looking at the same time apart, and O_EXCL
            // keeps an existing file from being opened in place of a new one.
            auto probe = folder / (".write-check-" + std::to_string(::getpid()));
            int descriptor = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (descriptor < 0) {
                reason = refusal(std::strerror(errno));
            } else {
                ::close(descriptor);
                ::unlink(probe.c_str());
            }
        }
        std::error_code ignored;
        // remove takes only empty folders, so one that something else has filled meanwhile stays,
        // and the error is ignored.
        for (const auto& folderMade : made)
            std::filesystem::remove(folderMade, ignored);
        if (reason)
            return reason;
    }
    return std::nullopt;
}

} // namespace veltrane
