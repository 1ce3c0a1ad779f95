/*
 * Runs an Xvfb server for the lifetime of one object. The constructor finds the program on PATH,
 * spawns it and blocks until the server reports its display number through a pipe; the destructor
 * ends the process. If any step fails, no display name is set.
 */
#include "VirtualDisplay.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

extern char** environ;

namespace veltrane::testsupport {

namespace {

    std::string findXvfb()
    {
        const char* path = std::getenv("PATH");
        std::istringstream folders(path ? path : "/usr/bin:/bin");
        std::string folder;
        while (std::getline(folders, folder, ':')) {
            std::filesystem::path candidate = std::filesystem::path(folder) / "Xvfb";
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
        }
        return {};
    }

} // namespace

bool VirtualDisplay::isAvailable()
{
    return !findXvfb().empty();
}

VirtualDisplay::VirtualDisplay()
{
    std::string program = findXvfb();
    int channel[2];
    if (program.empty() || pipe(channel) != 0)
        return;
    constexpr int childFd = 9;
    // With -displayfd the server picks a free display number itself and writes it to the given
    // descriptor.
    std::vector<std::string> argv { program, "-displayfd", std::to_string(childFd), "-screen", "0", "1600x2100x24",
        "-nolisten", "tcp", "-noreset" };
    std::vector<char*> pointers;
    for (auto& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], childFd);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, pointers.data(), environ) == 0)
        _pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this end open, the read below would never see end of file if Xvfb died
    // early.
    close(channel[1]);
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    pollfd waiting { channel[0], POLLIN, 0 };
    // The 30 seconds apply to each byte awaited, not to the whole loop.
    while (_pid > 0 && poll(&waiting, 1, 30000) > 0) {
        char c = 0;
        // The bytes "12" and a newline give ":12".
        if (read(channel[0], &c, 1) != 1 || c == '\n')
            break;
        number.push_back(c);
    }
    close(channel[0]);
    if (!number.empty())
        _display = ":" + number;
}

VirtualDisplay::~VirtualDisplay()
{
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        // Reaps the server so that no zombie is left behind.
        waitpid(_pid, nullptr, 0);
    }
}

} // namespace veltrane::testsupport
