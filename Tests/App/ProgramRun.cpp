/*
 * Spawns a child program for a test and keeps its two output streams as files in a temporary
 * folder of its own. The constructor starts the child, and wait() polls for its exit and stores
 * the status, after which neither terminate() nor the destructor signals the pid again. Output
 * read before wait() returns may be partial, and it must be fetched before the destructor removes
 * the folder.
 */
#include "ProgramRun.h"
#include "BuildPaths.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace veltrane::testsupport {

ProgramRun::ProgramRun(const std::filesystem::path& program, const std::vector<std::string>& arguments,
    const std::vector<std::string>& environment)
{
    char pattern[] = "/tmp/veltrane-run-XXXXXX";
    _folder = mkdtemp(pattern);
    std::vector<std::string> argv { program.string() };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These pointers refer into the strings of argv, so argv must not change from here until the
    // spawn.
    std::vector<char*> argvPointers;
    for (auto& argument : argv)
        argvPointers.push_back(argument.data());
    argvPointers.push_back(nullptr);
    // The extra entries replace inherited ones of the same name.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        std::string inherited = *entry;
        // With "DISPLAY=:5" in the extras, an inherited "DISPLAY=:0" is left out, so the child
        // sees a single value.
        bool replaced = std::any_of(environment.begin(), environment.end(),
            [&](const std::string& extra) { return nameOf(extra) == nameOf(inherited); });
        if (!replaced)
            env.push_back(inherited);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envPointers;
    for (auto& entry : env)
        envPointers.push_back(entry.data());
    envPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files, unlike pipes, cannot fill up and block the child while wait() merely polls.
    posix_spawn_file_actions_addopen(&actions, 1, (_folder / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (_folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be a usable path. On failure _pid stays
    // -1, and wait() returns -1 at once.
    if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), envPointers.data()) == 0)
        _pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ProgramRun::~ProgramRun()
{
    // Once reaped, the pid may belong to another process, hence the check of _exited.
    if (_pid > 0 && !_exited) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}

void ProgramRun::terminate()
{
    if (_pid > 0 && !_exited)
        kill(_pid, SIGTERM);
}

int ProgramRun::wait(double safetySeconds)
{
    if (_pid <= 0)
        return -1;
    if (_exited)
        return _status;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(safetySeconds);
    int status = 0;
    while (waitpid(_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(_pid, SIGKILL);
            // Reaps the killed child, whose status then normally reports a signal and becomes -1
            // below.
            waitpid(_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // polling a child's exit
    }
    _exited = true;
    // An exit with code 3 gives 3, while death by a signal gives -1.
    _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return _status;
}

std::string ProgramRun::readFile(const std::filesystem::path& path)
{
    // A file that cannot be opened yields an empty string.
    std::ifstream input(path, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

std::string ProgramRun::standardOutput() const
{
    return readFile(_folder / "stdout");
}
std::string ProgramRun::standardError() const
{
    return readFile(_folder / "stderr");
}

std::filesystem::path ProgramRun::veltraneProgram()
{
    return std::filesystem::path(VELTRANE_BINARY_DIR) / "Sources/App/veltrane";
}

} // namespace veltrane::testsupport
