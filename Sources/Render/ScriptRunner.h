#pragma once

#include "Render/HostActions.h"
#include "Render/HostScript.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::render {

// Runs a parsed script against a host, writing pictures and dumps into the shots folder.
class ScriptRunner {
public:
    ScriptRunner(HostActions& host, std::filesystem::path shotsDirectory)
        : _host(host)
        , _shots(std::move(shotsDirectory))
    {
    }
    // Nothing on success, else what went wrong, naming the line.
    std::optional<std::string> run(const std::vector<ScriptCommand>& commands);
    std::optional<std::string> run(const ScriptCommand& command);

private:
    HostActions& _host;
    std::filesystem::path _shots;
};

} // namespace veltrane::render
