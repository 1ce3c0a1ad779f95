#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace veltrane {

// What the three programs' command lines share: a failure is one line on stderr, "error: …", in
// plain words that say what to do next; a usage error exits 2; the console log stays quiet unless
// --verbose or VELTRANE_LOG asks for it.
class CommandLine {
public:
    static constexpr int usageExit = 2;

    // Adds --verbose and --help-all to `app`, and the plain one-line failure message.
    static void prepare(CLI::App& app);
    // Parses the line: nothing when the program should go on, else its exit status (0 after
    // --help, 2 after a usage error, whose line is already printed).
    static std::optional<int> parse(CLI::App& app, int argc, char** argv);
    // The one line for a usage error found after parsing.
    static int usageError(const std::string& message);
    // The line CLI11's error becomes, without "error: ".
    static std::string plainMessage(const CLI::Error& error);

    // Checks with plain messages (CLI11's own print the limits of the type in full).
    static CLI::Validator wholeNumberFrom(long long least);
    static CLI::Validator numberFrom(double least);
    static CLI::Validator port();
    static CLI::Validator folder();
};

} // namespace veltrane
