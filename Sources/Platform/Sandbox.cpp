#include "Platform/Sandbox.h"

#include <cstdlib>
#include <mutex>

namespace veltrane {

namespace {

    std::mutex homeLock;
    std::filesystem::path& currentHome()
    {
        static std::filesystem::path home = Sandbox::defaultHome();
        return home;
    }

    std::filesystem::path ensured(std::filesystem::path folder)
    {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        return folder;
    }

} // namespace

void Sandbox::setHome(const std::filesystem::path& home)
{
    std::lock_guard guard(homeLock);
    currentHome() = std::filesystem::absolute(home);
}

std::filesystem::path Sandbox::defaultHome()
{
    if (const char* explicitHome = std::getenv("VELTRANE_HOME"); explicitHome && *explicitHome)
        return std::filesystem::absolute(explicitHome);
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "veltrane";
    const char* user = std::getenv("HOME");
    return std::filesystem::path(user && *user ? user : "/tmp") / ".local/share/veltrane";
}

std::filesystem::path Sandbox::home()
{
    std::lock_guard guard(homeLock);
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

} // namespace veltrane
