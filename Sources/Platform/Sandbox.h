#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace veltrane {

// The application's sandbox on this machine: a home folder holding Documents/ and Library/Caches/.
// The home is `--home DIR`, else $VELTRANE_HOME, else $XDG_DATA_HOME/veltrane, else
// ~/.local/share/veltrane, where ~ is $HOME or, without it, the home of the user's password entry
// (never a shared folder such as the temporary one, which another user could fill first). Every
// folder it makes is owner-only. Set once at start-up (before any worker runs), read from any thread.
class Sandbox {
public:
    static void setHome(const std::filesystem::path& home);
    // The default home from the environment, as described above; empty when the user has neither
    // $HOME nor a password entry with a home.
    static std::filesystem::path defaultHome();

    // Makes the home (owner-only) when missing and checks that it is ours: a home that is no
    // folder, or one that belongs to another user, is refused (what happened, for the person). A
    // home of ours that others may enter is made owner-only.
    static std::optional<std::string> prepareHome(const std::filesystem::path& home);

    static std::filesystem::path home();
    static std::filesystem::path documentsDirectory();
    static std::filesystem::path cachesDirectory();
    static std::filesystem::path libraryDirectory();

    // Why the home cannot hold what is saved in it (its folders made, a file written in each), in
    // plain words; nothing when it can.
    static std::optional<std::string> whyUnwritable();
};

} // namespace veltrane
