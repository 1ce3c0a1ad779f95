#pragma once

#include "Platform/InterfaceCounterSource.h"

#include <filesystem>
#include <string_view>

namespace veltrane {

// Counters staged in a text file, one interface a line: "name sent received" (decimal byte counts,
// kept modulo 2^32 like the kernel's 32-bit counters). Blank lines and lines starting with '#' are
// skipped. The file is read afresh on every call, so a script can change it between passes.
class FileInterfaceCounters final : public InterfaceCounterSource {
public:
    explicit FileInterfaceCounters(std::filesystem::path path);

    // Nothing when the file cannot be read or any line is malformed.
    std::optional<std::vector<InterfaceCounter>> interfaceCounters() const override;
    const std::filesystem::path& path() const { return _path; }

    static std::optional<std::vector<InterfaceCounter>> parse(std::string_view text);

    // A counters file is a handful of lines; anything bigger is not one.
    static constexpr std::size_t maximumFileBytes = 1u << 20;

private:
    std::filesystem::path _path;
};

} // namespace veltrane
