#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace veltrane::testsupport {

// A staged /sys/class/net: one directory per interface holding the attribute files the kernel
// shows (type, flags, operstate, uevent) and the entries that mark a device, a radio, a bridge or a
// tunnel. Hand root() to InterfaceClassifier (or VELTRANE_NET_CLASS_DIR to a child program).
class StagedNetClass {
public:
    // The kinds of interface a laptop, a desktop, a phone-like modem or a container host shows.
    // Wireless shows the older wireless-extensions directory; WirelessPhyOnly a cfg80211 radio (phy80211
    // and DEVTYPE=wlan).
    enum class Kind { Loopback, Ethernet, Wireless, WirelessPhyOnly, Wwan, RawIp, Ppp, Bridge, Veth, Tun, Vlan };

    explicit StagedNetClass(std::filesystem::path root)
        : _root(std::move(root))
    {
        std::filesystem::create_directories(_root);
    }

    const std::filesystem::path& root() const { return _root; }

    // `up` sets IFF_UP and an operational state of up (unknown for ppp, loopback and tunnels).
    void add(const std::string& name, Kind kind, bool up = true)
    {
        auto directory = _root / name;
        std::filesystem::create_directories(directory);
        write(directory / "type", std::to_string(linkType(kind)));
        write(directory / "flags", flagsOf(kind, up));
        write(directory / "operstate", up ? (reportsUnknownState(kind) ? "unknown" : "up") : "down");
        std::string uevent = "INTERFACE=" + name + "\nIFINDEX=" + std::to_string(++_lastIndex) + "\n";
        if (const char* devtype = deviceType(kind))
            uevent = "DEVTYPE=" + std::string(devtype) + "\n" + uevent;
        write(directory / "uevent", uevent);
        if (hasDevice(kind))
            std::filesystem::create_directories(directory / "device");
        if (kind == Kind::Wireless)
            std::filesystem::create_directories(directory / "wireless");
        if (kind == Kind::WirelessPhyOnly)
            std::filesystem::create_directory_symlink("../../ieee80211/phy0", directory / "phy80211");
        if (kind == Kind::Bridge)
            std::filesystem::create_directories(directory / "bridge");
        if (kind == Kind::Tun)
            write(directory / "tun_flags", "0x1001");
    }

private:
    static void write(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path) << text << "\n";
    }

    static int linkType(Kind kind)
    {
        switch (kind) {
        case Kind::Loopback:
            return 772;
        case Kind::Ppp:
            return 512;
        case Kind::RawIp:
            return 519;
        case Kind::Tun:
            return 65534;
        default:
            return 1;
        }
    }

    static std::string flagsOf(Kind kind, bool up)
    {
        unsigned flags = kind == Kind::Loopback ? 0x8 : 0x1002;
        if (up)
            flags |= 0x1;
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", flags);
        return text;
    }

    static bool reportsUnknownState(Kind kind)
    {
        return kind == Kind::Loopback || kind == Kind::Ppp || kind == Kind::Tun;
    }

    static const char* deviceType(Kind kind)
    {
        switch (kind) {
        case Kind::WirelessPhyOnly:
            return "wlan";
        case Kind::Wwan:
            return "wwan";
        case Kind::Ppp:
            return "ppp";
        case Kind::Bridge:
            return "bridge";
        case Kind::Vlan:
            return "vlan";
        default:
            return nullptr;
        }
    }

    // Physical interfaces have a device behind them; software ones sit under devices/virtual.
    static bool hasDevice(Kind kind)
    {
        return kind == Kind::Ethernet || kind == Kind::Wireless || kind == Kind::WirelessPhyOnly || kind == Kind::Wwan
            || kind == Kind::RawIp;
    }

    std::filesystem::path _root;
    int _lastIndex = 0;
};

} // namespace veltrane::testsupport
