#pragma once

#include <string>
#include <vector>

namespace veltrane {

// Diagnostics on the console (stderr), through spdlog. Nothing logged is shown to the user.
// The last lines are also kept in memory so that tests can read what was logged.
class Log {
public:
    static void info(const std::string& line);
    static void warning(const std::string& line);
    static void error(const std::string& line);
    static std::vector<std::string> recentLines();
    static void clearRecentLines();
    // Quiet mode for command-line tools whose stdout/stderr is their interface.
    static void setConsoleLevelWarning();
};

} // namespace veltrane
