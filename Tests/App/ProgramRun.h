#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veltrane::testsupport {

// A child program started with an argument vector (no shell), its output captured in files.
class ProgramRun {
public:
    // Extra environment entries ("DISPLAY=:5") are added to the test's own environment.
    ProgramRun(const std::filesystem::path& program, const std::vector<std::string>& arguments,
        const std::vector<std::string>& environment = {});
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started() const { return _pid > 0; }
    // Waits for the exit (killing the child after `safetySeconds`); the exit status, or -1.
    int wait(double safetySeconds = 120);
    // Asks the child to end (SIGTERM), as a desktop's session end would.
    void terminate();
    std::string standardOutput() const;
    std::string standardError() const;

    static std::filesystem::path veltraneProgram();
    static std::string readFile(const std::filesystem::path& path);

private:
    int _pid = -1;
    int _status = -1;
    bool _exited = false;
    std::filesystem::path _folder;
};

} // namespace veltrane::testsupport
