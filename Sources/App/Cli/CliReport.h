#pragma once

#include "Platform/PlistValue.h"

#include <CLI/CLI.hpp>

#include <string>

namespace veltrane::cli {

// How every command reports a failure and prints a listing for scripts. Each failure is one line on
// stderr that starts with "error: "; an unusable or missing answer also carries "no usable answer"
// and says what was missing, so a script may grep either.
class CliReport {
public:
    // Exit 1. Unjoined, the app's notice that there is no server gives way to what to do next.
    static int error(const std::string& message);
    static constexpr const char* notJoinedMessage = "not joined: no server address; run `veltrane-cli join CODE` or "
                                                    "`veltrane-cli open 'zefa://HOST:PORT?code=CODE'`";
    static int usage(const std::string& message); // exit 2
    static int noAnswer(const std::string& whatMissing); // exit 3

    // "--plist": the command prints its listing as one XML property list on stdout instead of text.
    static CLI::Option* addPlistFlag(CLI::App* command, bool& wanted);
    static void printPlist(const PlistValue& value);
};

} // namespace veltrane::cli
