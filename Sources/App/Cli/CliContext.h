#pragma once

#include "Platform/CommandLine.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

namespace veltrane::cli {

// Exit codes of veltrane-cli.
enum ExitCode : int {
    ExitSuccess = 0,
    ExitTaskError = 1, // the task's result was an error ("error: <description>" on stderr)
    ExitUsage = 2, // bad usage
    ExitNoAnswer = 3, // the answer was unusable ("no usable answer" on stderr)
};

// What command callbacks share: they run after the home is set, and report their exit code here.
struct CliContext {
    int exitCode = ExitSuccess;
    // Wraps a command body so that its return value becomes the process's exit code.
    std::function<void()> run(std::function<int()> body)
    {
        return [this, body = std::move(body)] { exitCode = body(); };
    }
};

// One registration function per subsystem; each lives in its own <Name>Commands.cpp.
void registerCoreCommands(CLI::App& app, CliContext& context);
void registerEnrollmentCommands(CLI::App& app, CliContext& context);
void registerNewsCommands(CLI::App& app, CliContext& context);
void registerAppsCommands(CLI::App& app, CliContext& context);
void registerNotificationsCommands(CLI::App& app, CliContext& context);
void registerContactsCommands(CLI::App& app, CliContext& context);
void registerDirectoryCommands(CLI::App& app, CliContext& context);
void registerTrafficCommands(CLI::App& app, CliContext& context);
void registerApnCommands(CLI::App& app, CliContext& context);
void registerCompletionCommand(CLI::App& app, CliContext& context);

} // namespace veltrane::cli
