#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace veltrane {

// When the kernel was last started, in whole seconds since 1970: the "btime" line of /proc/stat.
class BootTime {
public:
    // Nothing when /proc/stat cannot be read or holds no usable "btime" line.
    static std::optional<std::int64_t> systemBootSeconds();
    static std::optional<std::int64_t> parseProcStat(std::string_view text);
};

} // namespace veltrane
