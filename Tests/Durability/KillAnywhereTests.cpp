// Every store the client rewrites must survive a kill at any instant: afterwards it reads back as a
// whole generation (old or new, never torn) and the next start can use it.
#include "Durability/StoreWriters.h"

#include "Platform/Sandbox.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <random>
#include <thread>

namespace veltrane::durability {

namespace {

    std::string selfPath()
    {
        return std::filesystem::read_symlink("/proc/self/exe").string();
    }

    int killsPerStore()
    {
        const char* text = std::getenv("VELTRANE_KILLS");
        return text && std::atoi(text) > 0 ? std::atoi(text) : 200;
    }

    // Starts this program in writer mode; returns its pid once it has begun writing (it says so on
    // the pipe), or -1.
    pid_t startWriter(const std::string& store, const std::filesystem::path& home)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return -1;
        std::vector<std::string> arguments = { selfPath(), "--writer", store, home.string(), std::to_string(ready[1]) };
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(ready[1]);
        pollfd waiting { ready[0], POLLIN, 0 };
        char byte = 0;
        bool began = ::poll(&waiting, 1, 30000) == 1 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        if (!began && pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return -1;
        }
        return pid;
    }

    // Runs this program in check mode on the home; the problem it found, or nothing.
    std::optional<std::string> checkInChild(const std::string& store, const std::filesystem::path& home)
    {
        int output[2];
        if (::pipe(output) != 0)
            return "no pipe";
        std::vector<std::string> arguments = { selfPath(), "--check", store, home.string() };
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(output[1], STDOUT_FILENO);
            ::close(output[0]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(output[1]);
        std::string said;
        char buffer[512];
        for (ssize_t count; (count = ::read(output[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<std::size_t>(count));
        ::close(output[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return std::nullopt;
        return said.empty() ? "the check did not finish (status " + std::to_string(status) + ")" : said;
    }

    class KillAnywhere : public ::testing::TestWithParam<std::string> { };

    TEST_P(KillAnywhere, StoreReadsBackWholeAfterEveryKill)
    {
        testsupport::TemporaryHome home;
        std::mt19937 random(std::random_device {}());
        // Up to 4 ms after the writer has begun: from its first load to deep inside later writes.
        std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
        int kills = killsPerStore();
        for (int kill = 0; kill < kills; ++kill) {
            pid_t writer = startWriter(GetParam(), home.path());
            ASSERT_GT(writer, 0) << "the writer did not start";
            // The instant of the kill is the point of the test: real time, chosen at random.
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
            ::kill(writer, SIGKILL);
            ::waitpid(writer, nullptr, 0);
            auto problem = checkInChild(GetParam(), home.path());
            ASSERT_FALSE(problem) << GetParam() << " after kill " << kill + 1 << ": " << *problem;
        }
        std::cout << "durability: " << GetParam() << ": " << kills << " kills, every one read back whole\n";
    }

    INSTANTIATE_TEST_SUITE_P(Stores, KillAnywhere,
        ::testing::Values("settings", "readstate", "ledger", "apn", "addressbook", "picturecache", "offlinecaches"),
        [](const auto& info) { return info.param; });

} // namespace

// The program's modes: `--writer STORE HOME FD` writes until killed, `--check STORE HOME` checks.
int childMode(char** argv)
{
    std::string mode = argv[1];
    const StoreWriter* writer = storeWriterNamed(argv[2]);
    if (!writer)
        return 2;
    Sandbox::setHome(argv[3]);
    if (mode == "--writer") {
        int ready = std::atoi(argv[4]);
        char byte = 'r';
        [[maybe_unused]] auto written = ::write(ready, &byte, 1);
        ::close(ready);
        writer->writeForever();
        return 0;
    }
    if (auto problem = writer->check()) {
        std::cout << *problem << std::flush;
        return 1;
    }
    return 0;
}

} // namespace veltrane::durability

int main(int argc, char** argv)
{
    if (argc >= 4 && (std::strcmp(argv[1], "--writer") == 0 || std::strcmp(argv[1], "--check") == 0))
        return veltrane::durability::childMode(argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
