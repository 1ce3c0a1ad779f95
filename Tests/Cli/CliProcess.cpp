/*
 * Starts a program with an argument vector, sends its stdout and stderr to two temporary files,
 * waits for it to end and returns the exit code with both texts. The file names carry the test
 * process's id, so test processes running side by side do not share them, while calls within one
 * process must follow one another.
 */
#include "CliProcess.h"
#include "BuildPaths.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace veltrane::testsupport {

namespace {
    std::string slurp(const std::filesystem::path& path)
    {
        std::ifstream file(path);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
} // namespace

CliOutcome runCli(const std::vector<std::string>& arguments)
{
    return runProgram(std::string(VELTRANE_BINARY_DIR) + "/Sources/App/veltrane-cli", arguments);
}

CliOutcome runProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv { program };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These pointers borrow the strings' buffers, so argv must not grow or change from here until
    // the spawn; the list ends with the null that exec requires.
    std::vector<char*> pointers;
    for (auto& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    auto folder = std::filesystem::temp_directory_path();
    auto outPath = folder / ("cli-out-" + std::to_string(::getpid()));
    auto errPath = folder / ("cli-err-" + std::to_string(::getpid()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    CliOutcome outcome;
    if (posix_spawnp(&child, program.c_str(), &actions, nullptr, pointers.data(), environ) == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child killed by a signal gives -1, the same value the outcome keeps when the spawn
        // itself fails.
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = slurp(outPath);
    outcome.err = slurp(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return outcome;
}

// A final line break adds no empty entry, but blank lines inside count: "a\n\nb\n" gives "a", "",
// "b".
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        result.push_back(line);
    return result;
}

} // namespace veltrane::testsupport
