#pragma once

#include <string>
#include <vector>

namespace veltrane::testsupport {

struct CliOutcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built veltrane-cli with `arguments` (argument vector, no shell) and collects its output.
CliOutcome runCli(const std::vector<std::string>& arguments);
// Runs any program the same way; one named without a folder is looked up on PATH.
CliOutcome runProgram(const std::string& program, const std::vector<std::string>& arguments);

// The lines of a command's output, without their line breaks.
std::vector<std::string> lines(const std::string& text);

} // namespace veltrane::testsupport
