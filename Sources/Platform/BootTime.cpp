/*
 * Finds the kernel's start time by reading /proc/stat whole and scanning it line by line for the
 * "btime" label. Reading and parsing are separate, so the parser works on text from elsewhere too.
 */
#include "Platform/BootTime.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace veltrane {

std::optional<std::int64_t> BootTime::systemBootSeconds()
{
    // /proc files report no size: read to the end.
    std::ifstream in("/proc/stat");
    if (!in)
        return std::nullopt;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseProcStat(text);
}

std::optional<std::int64_t> BootTime::parseProcStat(std::string_view text)
{
    static constexpr std::string_view label = "btime ";
    while (!text.empty()) {
        auto lineEnd = text.find('\n');
        auto line = text.substr(0, lineEnd);
        // The line is cut off before it is tested, so that `continue` moves on; a last line
        // without a newline uses up the rest.
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        if (!line.starts_with(label))
            continue;
        line.remove_prefix(label.size());
        // from_chars does not skip spaces itself.
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        std::int64_t seconds = 0;
        auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), seconds);
        // The first "btime" line decides: if its number is missing, too large or negative, no
        // later line is tried.
        if (error != std::errc() || end == line.data() || seconds < 0)
            return std::nullopt;
        return seconds;
    }
    return std::nullopt;
}

} // namespace veltrane
