#include "Platform/InterfaceClassifier.h"

#include <linux/if.h>
#include <linux/if_arp.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace veltrane {

namespace {

    // The first line of a small attribute file, without its line break; nothing when it cannot be read.
    std::optional<std::string> attribute(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        std::string line;
        if (!in || !std::getline(in, line))
            return std::nullopt;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        return line;
    }

    std::optional<unsigned long> numericAttribute(const std::filesystem::path& path, int base)
    {
        auto text = attribute(path);
        if (!text || text->empty())
            return std::nullopt;
        char* end = nullptr;
        unsigned long value = std::strtoul(text->c_str(), &end, base);
        if (end != text->c_str() + text->size())
            return std::nullopt;
        return value;
    }

    // The DEVTYPE line of the interface's uevent file (wlan, wwan, ppp, bridge, vlan…); empty when none.
    std::string deviceType(const std::filesystem::path& directory)
    {
        std::ifstream in(directory / "uevent");
        std::string line;
        constexpr std::string_view prefix = "DEVTYPE=";
        while (std::getline(in, line)) {
            if (line.starts_with(prefix))
                return line.substr(prefix.size());
        }
        return {};
    }

    // Whether the entry is there at all; a link is not followed (a staged tree may hold dangling ones).
    bool present(const std::filesystem::path& path)
    {
        std::error_code error;
        return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
    }

    // Only a plain interface name may become a path below the root.
    bool isPlainName(std::string_view name)
    {
        return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
            && name.find('\0') == std::string_view::npos;
    }

    InterfaceClass classByHandsetName(std::string_view name)
    {
        if (name.starts_with("en"))
            return InterfaceClass::Lan;
        if (name.starts_with("pdp_ip"))
            return InterfaceClass::Cellular;
        return InterfaceClass::Other;
    }

    // The link-layer type (ARPHRD_…) the kernel gives the interface.
    bool isType(std::optional<unsigned long> type, unsigned wanted)
    {
        return type && *type == wanted;
    }

    bool isWireless(const std::filesystem::path& directory, const std::string& type)
    {
        return present(directory / "wireless") || present(directory / "phy80211") || type == "wlan";
    }

} // namespace

InterfaceClassifier::InterfaceClassifier(std::filesystem::path root)
    : _root(std::move(root))
{
}

std::filesystem::path InterfaceClassifier::defaultRoot()
{
    const char* staged = std::getenv("VELTRANE_NET_CLASS_DIR");
    if (staged && *staged)
        return staged;
    return "/sys/class/net";
}

InterfaceClass InterfaceClassifier::classify(std::string_view name) const
{
    if (!isPlainName(name))
        return classByHandsetName(name);
    auto directory = _root / name;
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error))
        return classByHandsetName(name);
    return classifyListed(directory);
}

InterfaceClass InterfaceClassifier::classifyListed(const std::filesystem::path& directory) const
{
    auto type = numericAttribute(directory / "type", 10);
    auto flags = numericAttribute(directory / "flags", 16);
    std::string devtype = deviceType(directory);

    if (isType(type, ARPHRD_LOOPBACK) || (flags && (*flags & IFF_LOOPBACK)))
        return InterfaceClass::Other;
    // Modems: the kernel's wwan devices, ppp links and raw-IP links (rmnet and its kin carry no
    // Ethernet header).
    if (devtype == "wwan" || devtype == "ppp" || isType(type, ARPHRD_PPP) || isType(type, ARPHRD_RAWIP))
        return InterfaceClass::Cellular;
    if (isWireless(directory, devtype))
        return InterfaceClass::Lan;
    // A software interface (bridge, veth, tun, vlan, docker's) has no device behind it; its traffic
    // is counted again on the link it finally leaves by, or never leaves the machine.
    if (!present(directory / "device") || present(directory / "bridge") || present(directory / "tun_flags"))
        return InterfaceClass::Other;
    return isType(type, ARPHRD_ETHER) ? InterfaceClass::Lan : InterfaceClass::Other;
}

NetworkInterface InterfaceClassifier::describe(const std::string& name) const
{
    auto directory = _root / name;
    NetworkInterface described;
    described.name = name;
    described.kind = classifyListed(directory);
    described.isWireless = isWireless(directory, deviceType(directory));
    auto flags = numericAttribute(directory / "flags", 16);
    auto state = attribute(directory / "operstate");
    described.isUp = flags && (*flags & IFF_UP) && state && (*state == "up" || *state == "unknown");
    return described;
}

std::vector<NetworkInterface> InterfaceClassifier::interfaces() const
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(_root, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // Plain files sit beside the interfaces too (bonding_masters).
        if (it->is_directory(typeError))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<NetworkInterface> listed;
    listed.reserve(names.size());
    for (const auto& name : names)
        listed.push_back(describe(name));
    return listed;
}

std::optional<NetworkInterface> InterfaceClassifier::primaryInterface(InterfaceClass kind) const
{
    std::optional<NetworkInterface> chosen;
    for (auto& candidate : interfaces()) {
        if (candidate.kind != kind || !candidate.isUp)
            continue;
        if (!chosen || (candidate.isWireless && !chosen->isWireless))
            chosen = std::move(candidate);
    }
    return chosen;
}

} // namespace veltrane
