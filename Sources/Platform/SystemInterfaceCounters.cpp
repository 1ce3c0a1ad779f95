/*
 * Lists the kernel's per-interface traffic totals by walking the getifaddrs list once and keeping
 * only its link-level entries.
 */
#include "Platform/SystemInterfaceCounters.h"

#include <ifaddrs.h>
#include <linux/if_link.h>
#include <sys/socket.h>

#include <memory>

namespace veltrane {

std::optional<std::vector<InterfaceCounter>> SystemInterfaceCounters::interfaceCounters() const
{
    ifaddrs* list = nullptr;
    // A failed call answers nothing, which callers can tell apart from an empty list of
    // interfaces.
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    // Frees the whole list on every way out, so the entries may be read only inside this function.
    std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(list, &::freeifaddrs);

    std::vector<InterfaceCounter> counters;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // Only the link-level (AF_PACKET) entry carries the statistics, and there is one per interface.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || !entry->ifa_data || !entry->ifa_name)
            continue;
        const auto* stats = static_cast<const rtnl_link_stats*>(entry->ifa_data);
        counters.push_back(InterfaceCounter { entry->ifa_name, stats->tx_bytes, stats->rx_bytes });
    }
    return counters;
}

} // namespace veltrane
