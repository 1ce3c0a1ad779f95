#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// What an interface's traffic counts as. The handset knows two links: the local network (its
// "en…" interfaces, which the app calls Wi-Fi) and the cellular data link (its "pdp_ip…").
enum class InterfaceClass {
    Lan,
    Cellular,
    // Loopback, bridges, veth pairs, tunnels and anything else whose traffic is not a link of its own.
    Other,
};

struct NetworkInterface {
    std::string name;
    InterfaceClass kind = InterfaceClass::Other;
    // Administratively up with a working link (an operational state of up, or unknown as on ppp).
    bool isUp = false;
    // A radio (802.11) interface; the one the handset would call Wi-Fi.
    bool isWireless = false;
    bool operator==(const NetworkInterface&) const = default;
};

// Classifies this machine's interfaces from what the kernel says of them in /sys/class/net, not from
// their names: a laptop's Wi-Fi is wlp2s0 or wlan0, a wired port eth0 or enp3s0, a modem wwan0,
// rmnet0 or ppp0. A name the kernel does not list (a staged counters file) keeps the handset's
// naming: "en…" is the local network, "pdp_ip…" cellular.
class InterfaceClassifier {
public:
    // The directory is /sys/class/net, or a staged tree of the same shape.
    explicit InterfaceClassifier(std::filesystem::path root = defaultRoot());

    // $VELTRANE_NET_CLASS_DIR when set (scripted runs stage their machine), else /sys/class/net.
    static std::filesystem::path defaultRoot();

    InterfaceClass classify(std::string_view name) const;
    // Every interface the kernel lists, by name, each with its class. Called from any thread.
    std::vector<NetworkInterface> interfaces() const;
    // The interface that stands for the handset's link of `kind`: the first one up by name, a
    // wireless one before a wired one. Nothing when no interface of that class is up.
    std::optional<NetworkInterface> primaryInterface(InterfaceClass kind) const;

    const std::filesystem::path& root() const { return _root; }

private:
    NetworkInterface describe(const std::string& name) const;
    InterfaceClass classifyListed(const std::filesystem::path& directory) const;

    std::filesystem::path _root;
};

} // namespace veltrane
