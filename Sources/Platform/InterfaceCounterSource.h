#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

// One network interface's cumulative byte counters since the kernel started. They are 32 bits wide,
// as the handset reports them, so they wrap past 2^32.
struct InterfaceCounter {
    std::string name;
    std::uint32_t sent = 0;
    std::uint32_t received = 0;
    bool operator==(const InterfaceCounter&) const = default;
};

// Where interface counters come from: the kernel, or a staged file for tests and scripted runs.
class InterfaceCounterSource {
public:
    virtual ~InterfaceCounterSource() = default;
    // One entry per interface; nothing when the list could not be read. Called from any thread.
    virtual std::optional<std::vector<InterfaceCounter>> interfaceCounters() const = 0;
};

} // namespace veltrane
