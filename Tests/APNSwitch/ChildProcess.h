#pragma once

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace veltrane::testsupport {

// A program the test starts with an argument vector (no shell), in a process group of its own, with
// stdout and stderr going to files. Killed (its whole group) when the test lets go of it.
class ChildProcess {
public:
    ChildProcess(std::vector<std::string> arguments, std::filesystem::path outputFolder,
        std::map<std::string, std::string> environment = {})
        : _stdoutPath(outputFolder / "stdout")
        , _stderrPath(outputFolder / "stderr")
    {
        // Everything the child needs is made before the fork: the test program runs threads (servers,
        // workers), and between fork and exec the child may only make async-signal-safe calls.
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> environmentTexts;
        for (char** entry = environ; *entry; ++entry) {
            std::string_view text(*entry);
            if (!environment.contains(std::string(text.substr(0, text.find('=')))))
                environmentTexts.emplace_back(text);
        }
        for (auto& [name, value] : environment)
            environmentTexts.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& text : environmentTexts)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::string stdoutPath = _stdoutPath.string();
        std::string stderrPath = _stderrPath.string();

        _pid = ::fork();
        if (_pid == 0) {
            ::setpgid(0, 0);
            int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            ::execvpe(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (_pid > 0)
            ::setpgid(_pid, _pid);
    }
    ~ChildProcess() { terminate(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return _pid > 0; }
    void signal(int number) const
    {
        if (_pid > 0 && !_exited)
            ::kill(_pid, number);
    }
    // Waits for the exit within a safety bound; the exit code, or -1 when it did not end in time.
    int wait(double safetySeconds = 60)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(safetySeconds);
        while (!_exited && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _exited = true;
                _exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return _exited ? _exitCode : -1;
    }
    // Ends the program and everything it started (its process group), then reaps it.
    void terminate()
    {
        if (_pid <= 0)
            return;
        if (!_exited) {
            ::kill(-_pid, SIGTERM);
            if (wait(5) < 0) {
                ::kill(-_pid, SIGKILL);
                wait(5);
            }
        } else {
            ::kill(-_pid, SIGKILL); // helpers the program left behind in its group
        }
        _pid = -1;
    }

    std::string standardOutput() const { return read(_stdoutPath); }
    std::string standardError() const { return read(_stderrPath); }

private:
    static std::string read(const std::filesystem::path& path)
    {
        std::string text;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            std::size_t count;
            while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                text.append(buffer, count);
            std::fclose(file);
        }
        return text;
    }

    std::filesystem::path _stdoutPath;
    std::filesystem::path _stderrPath;
    pid_t _pid = -1;
    bool _exited = false;
    int _exitCode = -1;
};

} // namespace veltrane::testsupport
