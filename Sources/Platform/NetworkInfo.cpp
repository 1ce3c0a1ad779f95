#include "Platform/NetworkInfo.h"

#include "Platform/PlistValue.h"
#include "Platform/Sandbox.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace veltrane {

namespace {

    struct Interface {
        std::string name;
        bool up = false;
        std::optional<std::string> ipv4;
        std::optional<std::string> mac;
    };

    std::optional<PlistDictionary> stagingFile()
    {
        auto path = Sandbox::home() / NetworkInfo::stagingFileName;
        std::error_code ignored;
        if (!std::filesystem::exists(path, ignored))
            return std::nullopt;
        auto value = PlistValue::readFile(path);
        if (!value || !value->dictionaryIf())
            return PlistDictionary {}; // unreadable: stages nothing rather than half of the answers
        return *value->dictionaryIf();
    }

    std::optional<std::string> stagedText(const PlistDictionary& staged, std::string_view key)
    {
        const PlistValue* value = staged.find(key);
        const std::string* text = value ? value->stringIf() : nullptr;
        if (!text || text->empty())
            return std::nullopt;
        return *text;
    }

    // The staged network answers, when the home stages them.
    std::optional<PlistDictionary> stagedNetwork()
    {
        auto staged = stagingFile();
        if (!staged || !stagedText(*staged, "reachability"))
            return std::nullopt;
        return staged;
    }

    std::string formatMac(const unsigned char* bytes)
    {
        std::array<char, 18> text {};
        std::snprintf(text.data(), text.size(), "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2], bytes[3],
            bytes[4], bytes[5]);
        return text.data();
    }

    Interface& entryFor(std::vector<Interface>& interfaces, const std::string& name)
    {
        for (auto& known : interfaces)
            if (known.name == name)
                return known;
        interfaces.push_back(Interface { name, false, std::nullopt, std::nullopt });
        return interfaces.back();
    }

    std::vector<Interface> machineInterfaces()
    {
        std::vector<Interface> interfaces;
        ifaddrs* list = nullptr;
        if (::getifaddrs(&list) != 0)
            return interfaces;
        std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(list, &::freeifaddrs);
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            if (!entry->ifa_name || (entry->ifa_flags & IFF_LOOPBACK))
                continue;
            Interface& known = entryFor(interfaces, entry->ifa_name);
            known.up = known.up || ((entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING));
            if (!entry->ifa_addr)
                continue;
            if (entry->ifa_addr->sa_family == AF_INET && !known.ipv4) {
                std::array<char, INET_ADDRSTRLEN> text {};
                const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
                if (::inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size()))
                    known.ipv4 = text.data();
            } else if (entry->ifa_addr->sa_family == AF_PACKET) {
                const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
                static const unsigned char zero[6] = {};
                if (link->sll_halen == 6 && std::memcmp(link->sll_addr, zero, 6) != 0)
                    known.mac = formatMac(link->sll_addr);
            }
        }
        return interfaces;
    }

    bool isCellularName(const std::string& name)
    {
        return name.rfind("wwan", 0) == 0 || name.rfind("ppp", 0) == 0;
    }

    // A wireless interface, or a wired Ethernet one that is not a bridge or a container's virtual link.
    bool isLanInterface(const std::string& name)
    {
        if (isCellularName(name))
            return false;
        std::filesystem::path sys = std::filesystem::path("/sys/class/net") / name;
        std::error_code ignored;
        if (std::filesystem::exists(sys / "wireless", ignored) || std::filesystem::exists(sys / "phy80211", ignored))
            return true;
        if (std::filesystem::exists(sys / "bridge", ignored))
            return false;
        std::ifstream typeFile(sys / "type");
        int type = 0;
        if (!(typeFile >> type) || type != 1) // ARPHRD_ETHER
            return false;
        for (const char* virtualPrefix : { "veth", "docker", "virbr", "br-", "vnet", "tap", "tun" })
            if (name.rfind(virtualPrefix, 0) == 0)
                return false;
        return true;
    }

    const Interface* lanInterface(const std::vector<Interface>& interfaces)
    {
        const Interface* found = nullptr;
        for (auto& candidate : interfaces) {
            if (!isLanInterface(candidate.name))
                continue;
            // One that is up with an address is the one in use; otherwise the first there is.
            if (candidate.up && candidate.ipv4)
                return &candidate;
            if (!found)
                found = &candidate;
        }
        return found;
    }

    NetworkInfo::Kind kindFromText(const std::string& text)
    {
        if (text == "wifi")
            return NetworkInfo::Kind::WiFi;
        if (text == "3g")
            return NetworkInfo::Kind::Cellular;
        return NetworkInfo::Kind::None;
    }

} // namespace

std::string_view NetworkInfo::statusText(Kind kind)
{
    switch (kind) {
    case Kind::WiFi:
        return "wifi";
    case Kind::Cellular:
        return "3g";
    case Kind::None:
        break;
    }
    return "none";
}

NetworkInfo::Kind NetworkInfo::reachability()
{
    if (auto staged = stagedNetwork())
        return kindFromText(*stagedText(*staged, "reachability"));
    auto interfaces = machineInterfaces();
    const Interface* lan = lanInterface(interfaces);
    if (lan && lan->up && lan->ipv4)
        return Kind::WiFi;
    for (auto& candidate : interfaces)
        if (isCellularName(candidate.name) && candidate.up)
            return Kind::Cellular;
    return Kind::None;
}

std::string NetworkInfo::internetStatus()
{
    return std::string(statusText(reachability()));
}

std::optional<std::string> NetworkInfo::en0InterfaceName()
{
    auto interfaces = machineInterfaces();
    const Interface* lan = lanInterface(interfaces);
    return lan ? std::optional<std::string>(lan->name) : std::nullopt;
}

std::optional<std::string> NetworkInfo::en0Address()
{
    if (auto staged = stagedNetwork())
        return stagedText(*staged, "en0Address");
    auto interfaces = machineInterfaces();
    const Interface* lan = lanInterface(interfaces);
    return lan ? lan->ipv4 : std::nullopt;
}

std::optional<std::string> NetworkInfo::en0MacAddress()
{
    if (auto staged = stagedNetwork())
        return stagedText(*staged, "en0MAC");
    auto interfaces = machineInterfaces();
    const Interface* lan = lanInterface(interfaces);
    return lan ? lan->mac : std::nullopt;
}

std::optional<std::string> NetworkInfo::stagedDeviceValue(std::string_view key)
{
    auto staged = stagingFile();
    return staged ? stagedText(*staged, key) : std::nullopt;
}

} // namespace veltrane
