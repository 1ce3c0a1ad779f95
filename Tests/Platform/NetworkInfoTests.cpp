// The system information screen's network answers: from a staged network.plist, or from the
// machine's interfaces as the classifier sorts them (a staged /sys/class/net).
#include "Platform/NetworkInfo.h"

#include "Platform/PlistValue.h"
#include "Support/StagedNetClass.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace veltrane;
using namespace veltrane::testsupport;

namespace {

// The questions are static calls, so the tests steer them from outside: through a plist in the
// temporary home, or through an environment variable naming a staged interface tree.
class NetworkInfoTest : public ::testing::Test {
protected:
    // The variable belongs to the whole process; left set, it would send later tests to a tree
    // whose temporary home is gone.
    void TearDown() override { ::unsetenv("VELTRANE_NET_CLASS_DIR"); }

    // Writes the whole file anew, so entries from an earlier call do not linger. A failed ASSERT
    // here leaves only this helper; the calling test goes on.
    void stage(const PlistDictionary& entries)
    {
        ASSERT_TRUE(PlistValue(entries).writeFile(_home.path() / NetworkInfo::stagingFileName));
    }
    // Points the process at a new, empty tree and hands it back for the caller to fill. Interfaces
    // may be added afterwards because the tree is read when a question is asked.
    StagedNetClass stagedMachine()
    {
        StagedNetClass staged(_home.path() / "net");
        ::setenv("VELTRANE_NET_CLASS_DIR", staged.root().c_str(), 1);
        return staged;
    }

    TemporaryHome _home;
};

TEST_F(NetworkInfoTest, ANetworkPlistAnswersEveryNetworkQuestion)
{
    // A null address or mac means that the entry is left out of the plist.
    struct Case {
        const char* reachability;
        const char* address;
        const char* mac;
        NetworkInfo::Kind kind;
    };
    // Once the plist holds a reachability entry, it answers alone: the "3g" row has no address or
    // MAC entry, and both must come back empty whatever the real machine has. A word that is not
    // known, such as "radio", counts as no connection.
    for (auto c : { Case { "wifi", "192.168.1.20", "00:1C:B3:09:85:15", NetworkInfo::Kind::WiFi },
             Case { "3g", nullptr, nullptr, NetworkInfo::Kind::Cellular },
             Case { "none", nullptr, "00:1C:B3:09:85:15", NetworkInfo::Kind::None },
             Case { "radio", nullptr, nullptr, NetworkInfo::Kind::None } }) {
        // A new dictionary each round, so that a row without an address does not inherit the one
        // from the row before.
        PlistDictionary entries;
        entries.set("reachability", PlistValue(std::string(c.reachability)));
        if (c.address)
            entries.set("en0Address", PlistValue(std::string(c.address)));
        if (c.mac)
            entries.set("en0MAC", PlistValue(std::string(c.mac)));
        stage(entries);
        EXPECT_EQ(NetworkInfo::reachability(), c.kind) << c.reachability;
        // Compares with the text for the same kind, so this ties the two calls together without
        // fixing the wording.
        EXPECT_EQ(NetworkInfo::internetStatus(), NetworkInfo::statusText(c.kind));
        // The null check comes first because a std::string must not be built from a null pointer.
        EXPECT_EQ(NetworkInfo::en0Address(), c.address ? std::optional<std::string>(c.address) : std::nullopt);
        EXPECT_EQ(NetworkInfo::en0MacAddress(), c.mac ? std::optional<std::string>(c.mac) : std::nullopt);
    }
}

TEST_F(NetworkInfoTest, DeviceEntriesStandInOneByOne)
{
    PlistDictionary entries;
    entries.set("deviceName", PlistValue(std::string("张三的 iPhone")));
    entries.set("systemVersion", PlistValue(std::string("")));
    stage(entries);
    EXPECT_EQ(NetworkInfo::stagedDeviceValue("deviceName"), "张三的 iPhone");
    EXPECT_EQ(NetworkInfo::stagedDeviceValue("deviceModel"), std::nullopt);
    EXPECT_EQ(NetworkInfo::stagedDeviceValue("systemVersion"), std::nullopt) << "an empty entry stages nothing";
    // Without a reachability entry the machine still answers the network questions.
    auto machine = stagedMachine();
    // The staged tree is empty, so the answer is None on whatever machine the test runs.
    EXPECT_EQ(NetworkInfo::reachability(), NetworkInfo::Kind::None);
}

TEST_F(NetworkInfoTest, AnUnreadableNetworkPlistStagesNothing)
{
    // The temporary stream closes at the end of this statement, so the cut-off text is on disk
    // before the first question. It breaks off inside a key.
    std::ofstream(_home.path() / NetworkInfo::stagingFileName) << "<plist><dict><key>reach";
    auto machine = stagedMachine();
    EXPECT_EQ(NetworkInfo::reachability(), NetworkInfo::Kind::None);
    EXPECT_EQ(NetworkInfo::stagedDeviceValue("deviceName"), std::nullopt);
}

TEST_F(NetworkInfoTest, TheMachineAnswersFromTheClassifiedInterfaces)
{
    // The loopback interface always holds 127.0.0.1 and an all-zero link address; staged as a wired
    // port it stands for the local network, which makes the answers known on any machine.
    {
        auto machine = stagedMachine();
        // Only the class comes from the staged tree; the address and the link address are those of
        // the machine's real interface with this name.
        machine.add("lo", StagedNetClass::Kind::Ethernet);
        EXPECT_EQ(NetworkInfo::reachability(), NetworkInfo::Kind::WiFi);
        EXPECT_EQ(NetworkInfo::en0InterfaceName(), "lo");
        EXPECT_EQ(NetworkInfo::en0Address(), "127.0.0.1");
        EXPECT_EQ(NetworkInfo::en0MacAddress(), std::nullopt) << "an all-zero link address is no MAC";
    }
    struct Case {
        const char* name;
        StagedNetClass::Kind kind;
        bool up;
        NetworkInfo::Kind expected;
    };
    // The rows with wwan0 differ only in their state, and only the one that is up counts as
    // cellular. A bridge gives None even when it is up.
    for (auto c : { Case { "wwan0", StagedNetClass::Kind::Wwan, true, NetworkInfo::Kind::Cellular },
             Case { "ppp0", StagedNetClass::Kind::Ppp, true, NetworkInfo::Kind::Cellular },
             Case { "wwan0", StagedNetClass::Kind::Wwan, false, NetworkInfo::Kind::None },
             // A local-network interface without an IPv4 address on this machine is not the Wi-Fi kind.
             Case { "wlan-staged", StagedNetClass::Kind::Wireless, true, NetworkInfo::Kind::None },
             Case { "br0", StagedNetClass::Kind::Bridge, true, NetworkInfo::Kind::None } }) {
        // Each row gets its own tree, since interfaces staged earlier would stay in a shared one.
        // The state is part of the folder name because wwan0 occurs twice: net-wwan0-up and
        // net-wwan0-down.
        StagedNetClass machine(_home.path() / ("net-" + std::string(c.name) + (c.up ? "-up" : "-down")));
        ::setenv("VELTRANE_NET_CLASS_DIR", machine.root().c_str(), 1);
        machine.add(c.name, c.kind, c.up);
        EXPECT_EQ(NetworkInfo::reachability(), c.expected) << c.name << (c.up ? " up" : " down");
        // Holds for the cellular rows too: an interface that is up but not on the local network
        // does not lend its address to en0.
        EXPECT_EQ(NetworkInfo::en0Address(), std::nullopt) << c.name;
    }
}

} // namespace
