#include "Support/DevServerProcess.h"
#include "BuildPaths.h"

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace veltrane::testsupport {

namespace {

    // Safety bound for a slow first start (database seeding, certificate); never a measurement.
    constexpr int kReadySafetyMilliseconds = 60000;

    bool parseReadyLine(const std::string& output, DevServerPorts& ports)
    {
        static const std::regex ready(R"(veltrane-devserver ready http=(\d+) tls=(\d+) apn=(\d+))");
        std::smatch match;
        if (!std::regex_search(output, match, ready))
            return false;
        ports.http = std::stoi(match[1]);
        ports.tls = std::stoi(match[2]);
        ports.apn = std::stoi(match[3]);
        return true;
    }

    // Starts the binary `args[0]` with its stdout on a pipe whose read end lands in *outputFd.
    // Stderr goes to `errorFd` as well when one is asked for.
    pid_t spawn(std::vector<std::string> args, int* outputFd, int* errorFd = nullptr)
    {
        int pipeFds[2];
        int errorPipeFds[2] = { -1, -1 };
        // Close-on-exec, so a server started later (or in another thread) holds no copy of the write
        // end and the reader still sees the end of this one's output.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return -1;
        if (errorFd && ::pipe2(errorPipeFds, O_CLOEXEC) != 0) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            return -1;
        }
        pid_t child = ::fork();
        if (child < 0) {
            for (int fd : { pipeFds[0], pipeFds[1], errorPipeFds[0], errorPipeFds[1] })
                if (fd >= 0)
                    ::close(fd);
            return -1;
        }
        if (child == 0) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            if (errorFd)
                ::dup2(errorPipeFds[1], STDERR_FILENO);
            std::vector<char*> argv;
            for (auto& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        *outputFd = pipeFds[0];
        if (errorFd) {
            ::close(errorPipeFds[1]);
            *errorFd = errorPipeFds[0];
        }
        return child;
    }

} // namespace

DevServerProcess::Finished DevServerProcess::runToEnd(const std::vector<std::string>& args)
{
    std::vector<std::string> command = { binaryPath().string() };
    command.insert(command.end(), args.begin(), args.end());
    Finished finished;
    int outputFd = -1;
    int errorFd = -1;
    pid_t child = spawn(command, &outputFd, &errorFd);
    if (child < 0)
        return finished;
    // A usage error or an admin command prints little, so stdout is read to its end before stderr.
    for (auto [fd, text] : { std::pair { outputFd, &finished.output }, std::pair { errorFd, &finished.errors } }) {
        char buffer[4096];
        ssize_t count;
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
            text->append(buffer, static_cast<size_t>(count));
        ::close(fd);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return finished;
}

DevServerProcess::~DevServerProcess()
{
    stop();
}

std::filesystem::path DevServerProcess::binaryPath()
{
    if (const char* overridePath = std::getenv("VELTRANE_DEVSERVER"))
        return overridePath;
    return std::filesystem::path(VELTRANE_BINARY_DIR) / "DevServer" / "veltrane-devserver";
}

DevServerPorts DevServerProcess::start(const std::filesystem::path& dataDir, const std::vector<std::string>& extraArgs)
{
    if (_pid > 0)
        throw std::runtime_error("devserver already started");
    std::vector<std::string> args = { binaryPath().string(), "--host", "127.0.0.1", "--port", "0", "--tls-port", "0",
        "--apn-port", "0", "--data", dataDir.string() };
    // A port given by the caller (a restart on the same port) replaces the free-port default.
    for (std::size_t i = 0; i < extraArgs.size(); ++i) {
        auto fixed = std::find(args.begin(), args.end(), extraArgs[i]);
        bool isPort = extraArgs[i] == "--port" || extraArgs[i] == "--tls-port" || extraArgs[i] == "--apn-port";
        if (isPort && fixed != args.end() && i + 1 < extraArgs.size())
            *(fixed + 1) = extraArgs[++i];
        else
            args.push_back(extraArgs[i]);
    }
    _output.clear();
    _ports = {};

    _pid = spawn(args, &_outputFd);
    if (_pid < 0)
        throw std::runtime_error("cannot start " + args[0]);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadySafetyMilliseconds);
    while (!parseReadyLine(_output, _ports)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd waitFor { _outputFd, POLLIN, 0 };
        if (left.count() <= 0 || ::poll(&waitFor, 1, static_cast<int>(left.count())) <= 0) {
            stop();
            throw std::runtime_error("devserver did not become ready; output: " + _output);
        }
        char buffer[4096];
        ssize_t count = ::read(_outputFd, buffer, sizeof buffer);
        if (count <= 0) {
            stop();
            throw std::runtime_error("devserver exited before ready; output: " + _output);
        }
        _output.append(buffer, static_cast<size_t>(count));
    }
    constexpr std::string_view adminLine = "admin token (for /devserver/…): ";
    if (auto at = _output.find(adminLine); at != std::string::npos) {
        auto start = at + adminLine.size();
        _adminToken = _output.substr(start, _output.find('\n', start) - start);
    }
    // Keep reading so the server never blocks on a full pipe; the text is not needed any more.
    int fd = _outputFd;
    _drain = std::thread([fd] {
        char buffer[4096];
        while (::read(fd, buffer, sizeof buffer) > 0) { }
    });
    return _ports;
}

int DevServerProcess::stop()
{
    if (_pid <= 0)
        return -1;
    ::kill(_pid, SIGTERM);
    int status = 0;
    while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) { }
    _pid = -1;
    if (_drain.joinable())
        _drain.join();
    if (_outputFd >= 0)
        ::close(_outputFd);
    _outputFd = -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string DevServerProcess::output() const
{
    return _output;
}

} // namespace veltrane::testsupport
