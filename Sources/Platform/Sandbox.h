#pragma once

#include <filesystem>

namespace veltrane {

// The application's sandbox on this machine: a home folder holding Documents/ and Library/Caches/.
// The home is `--home DIR`, else $VELTRANE_HOME, else $XDG_DATA_HOME/veltrane, else
// ~/.local/share/veltrane. Set once at start-up (before any worker runs), read from any thread.
class Sandbox {
public:
    static void setHome(const std::filesystem::path& home);
    // The default home from the environment, as described above.
    static std::filesystem::path defaultHome();

    static std::filesystem::path home();
    static std::filesystem::path documentsDirectory();
    static std::filesystem::path cachesDirectory();
    static std::filesystem::path libraryDirectory();
};

} // namespace veltrane
