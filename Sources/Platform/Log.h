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
    // What the person should know even with the console quiet (a damaged file moved aside): logged
    // as a warning, and printed on stderr as "note: …" when the console does not show warnings.
    static void notice(const std::string& line);
    static std::vector<std::string> recentLines();
    static void clearRecentLines();
    // The programs' stdout and stderr are their interface: the console shows log lines only when asked
    // for (--verbose), or at the level VELTRANE_LOG names (debug, info, warning, error, off).
    static void setConsoleShown(bool shown);
};

} // namespace veltrane
