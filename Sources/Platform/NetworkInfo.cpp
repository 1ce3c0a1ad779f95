/*
 * Answers each network question from the home's staging file when that file stages the network,
 * otherwise from the machine. For the machine, InterfaceClassifier chooses the interface by class
 * and getifaddrs supplies its addresses, the two being joined by interface name. Nothing is cached
 * between calls, so two successive answers may describe different states.
 */
#include "Platform/NetworkInfo.h"

#include "Platform/InterfaceClassifier.h"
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
#include <memory>
#include <vector>

namespace veltrane {

namespace {

    // Everything getifaddrs reports under one name, merged; an empty optional means no usable
    // address of that sort was found.
    struct Interface {
        std::string name;
        std::optional<std::string> ipv4;
        std::optional<std::string> mac;
    };

    // No file gives nothing, and a file that is not a readable dictionary gives an empty one. Both
    // leave the machine to answer, since stagedNetwork() needs an entry that neither has.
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

    // An absent entry, one that is not a string and an empty string all count as not staged.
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
        // Six pairs of digits and five colons make 17 characters, plus the terminating null.
        std::array<char, 18> text {};
        std::snprintf(text.data(), text.size(), "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2], bytes[3],
            bytes[4], bytes[5]);
        return text.data();
    }

    // The reference points into the vector and may dangle after the next insertion, so use it
    // before calling this again.
    Interface& entryFor(std::vector<Interface>& interfaces, const std::string& name)
    {
        for (auto& known : interfaces)
            if (known.name == name)
                return known;
        interfaces.push_back(Interface { name, std::nullopt, std::nullopt });
        return interfaces.back();
    }

    // getifaddrs returns one entry per address, not per interface: a wired port usually appears
    // once for its hardware address and again for each IP address. Entries with the same name are
    // folded into one record. A failed call gives an empty list.
    std::vector<Interface> machineInterfaces()
    {
        std::vector<Interface> interfaces;
        ifaddrs* list = nullptr;
        if (::getifaddrs(&list) != 0)
            return interfaces;
        // Frees the list on every way out, including an exception from a string or vector
        // allocation.
        std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(list, &::freeifaddrs);
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            if (!entry->ifa_name)
                continue;
            Interface& known = entryFor(interfaces, entry->ifa_name);
            // An interface may have no address at all; it stays in the result with both fields
            // empty.
            if (!entry->ifa_addr)
                continue;
            // The first IPv4 address listed wins, and later ones on the same interface are
            // ignored.
            if (entry->ifa_addr->sa_family == AF_INET && !known.ipv4) {
                std::array<char, INET_ADDRSTRLEN> text {};
                const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
                if (::inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size()))
                    known.ipv4 = text.data();
            } else if (entry->ifa_addr->sa_family == AF_PACKET) {
                const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
                static const unsigned char zero[6] = {};
                // Loopback reports six zero bytes, which is no real hardware address. Links with
                // addresses of another length are left without one too.
                if (link->sll_halen == 6 && std::memcmp(link->sll_addr, zero, 6) != 0)
                    known.mac = formatMac(link->sll_addr);
            }
        }
        return interfaces;
    }

    const Interface* findByName(const std::vector<Interface>& interfaces, const std::string& name)
    {
        for (auto& candidate : interfaces)
            if (candidate.name == name)
                return &candidate;
        return nullptr;
    }

    // The interface that stands for "en0": the local-network link in use (up, and a radio before a
    // wire), else the first local-network interface the kernel lists.
    std::optional<std::string> lanInterfaceName(const InterfaceClassifier& classifier)
    {
        // The fallback lets a port that is down still give its name and MAC address, whereas
        // reachability() accepts only an interface that is up.
        if (auto primary = classifier.primaryInterface(InterfaceClass::Lan))
            return primary->name;
        for (auto& listed : classifier.interfaces())
            if (listed.kind == InterfaceClass::Lan)
                return listed.name;
        return std::nullopt;
    }

    // The result points into the caller's vector, which must outlive it. It is null when there is
    // no local-network interface or getifaddrs did not list it.
    const Interface* lanInterface(const std::vector<Interface>& interfaces)
    {
        auto name = lanInterfaceName(InterfaceClassifier());
        return name ? findByName(interfaces, *name) : nullptr;
    }

    // Matching is exact and case-sensitive, so any other text, "WiFi" included, means no network.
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
    InterfaceClassifier classifier;
    // A local link that is up but has no IPv4 address does not count: with wlan0 still waiting for
    // one and wwan0 up, the answer is cellular. The cellular link itself is not checked for an
    // address.
    if (auto lan = classifier.primaryInterface(InterfaceClass::Lan)) {
        auto interfaces = machineInterfaces();
        const Interface* found = findByName(interfaces, lan->name);
        if (found && found->ipv4)
            return Kind::WiFi;
    }
    if (classifier.primaryInterface(InterfaceClass::Cellular))
        return Kind::Cellular;
    return Kind::None;
}

std::string NetworkInfo::internetStatus()
{
    return std::string(statusText(reachability()));
}

// Ignores the staging file, so the name is the machine's even when the addresses are staged.
std::optional<std::string> NetworkInfo::en0InterfaceName()
{
    return lanInterfaceName(InterfaceClassifier());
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
    // Reads the file directly rather than through stagedNetwork(), so device entries work without
    // a "reachability" entry.
    auto staged = stagingFile();
    return staged ? stagedText(*staged, key) : std::nullopt;
}

} // namespace veltrane
