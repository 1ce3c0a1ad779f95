#pragma once

#include "Platform/InterfaceCounterSource.h"

namespace veltrane {

// The kernel's own counters: the link-level entry of every interface listed by getifaddrs, with
// the transmitted and received byte counts of its statistics block.
class SystemInterfaceCounters final : public InterfaceCounterSource {
public:
    std::optional<std::vector<InterfaceCounter>> interfaceCounters() const override;
};

} // namespace veltrane
