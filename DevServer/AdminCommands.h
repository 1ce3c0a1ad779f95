#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <functional>

namespace veltrane::devserver {

// `veltrane-devserver admin --data DIR <command>`: edits the database directly, so it works with
// the server running (pushes it queues reach waiting devices) or stopped.
class AdminCommands {
public:
    // Adds the `admin` subcommand; `run` is set to the chosen command's body.
    static void add(CLI::App& app, std::function<int()>& run);
};

} // namespace veltrane::devserver
