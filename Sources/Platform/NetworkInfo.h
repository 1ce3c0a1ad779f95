#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// The handset's network as the system information screen asks about it, answered from this
// machine: the reachability kind from the interfaces that are up, as InterfaceClassifier sorts them
// (a local-network interface with an IPv4 address is the Wi-Fi kind, a cellular link the cellular
// kind), and the IPv4 and MAC addresses of the interface the handset calls "en0", which here is that
// local-network interface.
//
// A home may stage all of it in "network.plist" (for tests and demos, as carrier.plist stages the
// SIM). With a "reachability" entry ("wifi", "3g" or "none") the file answers every network
// question and a missing "en0Address" or "en0MAC" means there is none; the device entries
// ("deviceName", "deviceModel", "systemName", "systemVersion", "deviceIdentifier") each stand in for
// the machine's own on that screen (the identifier the server sees is never staged).
// Read afresh on every call.
class NetworkInfo {
public:
    static constexpr const char* stagingFileName = "network.plist";

    enum class Kind { None, Cellular, WiFi };

    static Kind reachability();
    // "wifi", "3g" or "none".
    static std::string internetStatus();
    static std::string_view statusText(Kind kind);

    // The kernel name of the interface that stands for "en0", if this machine has a LAN interface.
    static std::optional<std::string> en0InterfaceName();
    // Its IPv4 address in dotted decimal.
    static std::optional<std::string> en0Address();
    // Its link-level address, "%02X:…" in upper case; nothing when it cannot be read.
    static std::optional<std::string> en0MacAddress();

    // A device entry of network.plist, if staged.
    static std::optional<std::string> stagedDeviceValue(std::string_view key);
};

} // namespace veltrane
