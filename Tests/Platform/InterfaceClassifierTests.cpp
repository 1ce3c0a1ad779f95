/*
 * Stages network interfaces as a folder tree inside a temporary home and checks how they are
 * sorted into LAN, cellular and other. The fixture builds the classifier on the root of that tree
 * before anything is in it; each test then adds interfaces and asks about one name, the whole list
 * or the preferred interface of a class. Adding and asking alternate in places, so the answers
 * have to come from the tree as it stands at each call, not from a copy taken when the classifier
 * was built.
 */
#include "Platform/InterfaceClassifier.h"
#include "Support/StagedNetClass.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace veltrane::testsupport {
namespace {

    using Kind = StagedNetClass::Kind;

    // Gives the class as a word so that a failed comparison prints "LAN" against "other" instead
    // of raw enum values.
    const char* nameOf(InterfaceClass kind)
    {
        switch (kind) {
        case InterfaceClass::Lan:
            return "LAN";
        case InterfaceClass::Cellular:
            return "cellular";
        case InterfaceClass::Other:
            return "other";
        }
        // Reached only by a value outside the three enumerators. Two different values of that sort
        // would both read "?" and compare equal, so a new class needs its own case above.
        return "?";
    }

    // Members are built in the order they are declared: the home must exist before the tree is
    // placed in it, and the tree before its root is handed to the classifier. Reordering them
    // would use a member that is not built yet.
    class InterfaceClassifierTest : public ::testing::Test {
    protected:
        TemporaryHome _home;
        StagedNetClass _net { _home.path() / "sys-class-net" };
        InterfaceClassifier _classifier { _net.root() };
    };

    TEST_F(InterfaceClassifierTest, KernelDescriptionDecidesTheClassNotTheName)
    {
        struct Case {
            const char* name;
            Kind kind;
            InterfaceClass expected;
            bool wireless;
        };
        // Names and kinds are paired so that the name alone would mislead: eth0 is staged as
        // Ethernet and is LAN, while eth0.100 is staged as a VLAN and is other. wlp2s0 must count
        // as wireless although it is staged with the phy entry only.
        const Case cases[] = {
            { "lo", Kind::Loopback, InterfaceClass::Other, false },
            { "eth0", Kind::Ethernet, InterfaceClass::Lan, false },
            { "enp3s0", Kind::Ethernet, InterfaceClass::Lan, false },
            { "wlp2s0", Kind::WirelessPhyOnly, InterfaceClass::Lan, true },
            { "wlan0", Kind::Wireless, InterfaceClass::Lan, true },
            { "wwan0", Kind::Wwan, InterfaceClass::Cellular, false },
            { "rmnet0", Kind::RawIp, InterfaceClass::Cellular, false },
            { "ppp0", Kind::Ppp, InterfaceClass::Cellular, false },
            { "docker0", Kind::Bridge, InterfaceClass::Other, false },
            { "br-lan", Kind::Bridge, InterfaceClass::Other, false },
            { "veth1a2b", Kind::Veth, InterfaceClass::Other, false },
            { "tun0", Kind::Tun, InterfaceClass::Other, false },
            { "eth0.100", Kind::Vlan, InterfaceClass::Other, false },
            // A name that looks like the handset's does not make a bridge a LAN.
            { "en9", Kind::Bridge, InterfaceClass::Other, false },
            { "pdp_ip5", Kind::Veth, InterfaceClass::Other, false },
        };
        // Everything is staged before the first question, so each interface is classified with the
        // rest present.
        for (const auto& each : cases)
            _net.add(each.name, each.kind);

        for (const auto& each : cases) {
            // Making one side a std::string compares the text; two const char pointers would be
            // compared by address.
            EXPECT_EQ(nameOf(_classifier.classify(each.name)), std::string(nameOf(each.expected))) << each.name;
        }
        auto listed = _classifier.interfaces();
        // The exact count catches extra entries, which the search by name below would not notice.
        ASSERT_EQ(listed.size(), std::size(cases));
        for (const auto& each : cases) {
            auto found = std::find_if(
                listed.begin(), listed.end(), [&](const auto& entry) { return entry.name == each.name; });
            // An ASSERT, because the lines after it dereference the iterator.
            ASSERT_NE(found, listed.end()) << each.name;
            EXPECT_EQ(found->kind, each.expected) << each.name;
            EXPECT_EQ(found->isWireless, each.wireless) << each.name;
            // The staging call above names no state, so this also relies on an interface being
            // staged as up by default.
            EXPECT_TRUE(found->isUp) << each.name;
        }
    }

    TEST_F(InterfaceClassifierTest, NamesTheKernelDoesNotListKeepTheHandsetNaming)
    {
        // Gives the path-like names below a real target: if a name were joined to the root
        // unchecked, "./eth0" would find this port and answer LAN.
        _net.add("eth0", Kind::Ethernet);
        struct Case {
            const char* name;
            InterfaceClass expected;
        };
        // For a name missing from the tree, only the handset's own names count: wlan7 looks like a
        // radio and is still other.
        const Case cases[] = {
            { "en0", InterfaceClass::Lan },
            { "en1", InterfaceClass::Lan },
            { "pdp_ip0", InterfaceClass::Cellular },
            { "lo0", InterfaceClass::Other },
            { "wlan7", InterfaceClass::Other },
            { "", InterfaceClass::Other },
            // Never a path out of the tree: the staged eth0 is not reached through these.
            { "../sys-class-net/eth0", InterfaceClass::Other },
            { "./eth0", InterfaceClass::Other },
            { "..", InterfaceClass::Other },
        };
        for (const auto& each : cases)
            EXPECT_EQ(nameOf(_classifier.classify(each.name)), std::string(nameOf(each.expected))) << each.name;
    }

    TEST_F(InterfaceClassifierTest, ListsInterfacesByNameWithTheirState)
    {
        // Staged out of name order (wlan0, eth0, lo, ppp0), so the sorted result cannot come from
        // the order of adding.
        _net.add("wlan0", Kind::Wireless, false);
        _net.add("eth0", Kind::Ethernet, true);
        _net.add("lo", Kind::Loopback, true);
        _net.add("ppp0", Kind::Ppp, true); // ppp reports an unknown operational state when up
        // A plain file beside the interface entries; the four expected entries below show that it
        // must not be listed.
        std::ofstream(_net.root() / "bonding_masters") << "\n";

        // The two flags are up, then wireless: wlan0 is down but still listed, and still known as
        // wireless.
        std::vector<NetworkInterface> expected {
            { "eth0", InterfaceClass::Lan, true, false },
            { "lo", InterfaceClass::Other, true, false },
            { "ppp0", InterfaceClass::Cellular, true, false },
            { "wlan0", InterfaceClass::Lan, false, true },
        };
        EXPECT_EQ(_classifier.interfaces(), expected);
        // A root that does not exist gives an empty list, not an exception.
        EXPECT_TRUE(InterfaceClassifier(_home.path() / "no-such-tree").interfaces().empty());
    }

    TEST_F(InterfaceClassifierTest, PrimaryInterfaceIsTheFirstUpOnePreferringTheRadio)
    {
        EXPECT_FALSE(_classifier.primaryInterface(InterfaceClass::Lan));

        _net.add("eth1", Kind::Ethernet, false);
        _net.add("wwan0", Kind::Wwan, false);
        EXPECT_FALSE(_classifier.primaryInterface(InterfaceClass::Lan)) << "a port without a link is not reachable";
        EXPECT_FALSE(_classifier.primaryInterface(InterfaceClass::Cellular));

        _net.add("eth0", Kind::Ethernet, true);
        _net.add("eth2", Kind::Ethernet, true);
        // eth1 is still down and is passed over; of the two ports that are up, eth0 comes first by
        // name.
        EXPECT_EQ(_classifier.primaryInterface(InterfaceClass::Lan)->name, "eth0");

        // Staged before wlan1 but sorting after it, so the answer wlan1 shows that the name
        // decides between two radios, not the order of adding. Both go ahead of eth0, which is
        // still up.
        _net.add("wlp2s0", Kind::WirelessPhyOnly, true);
        _net.add("wlan1", Kind::Wireless, true);
        EXPECT_EQ(_classifier.primaryInterface(InterfaceClass::Lan)->name, "wlan1");

        // wwan0 is still down, which leaves ppp0 as the only cellular interface that can be
        // chosen.
        _net.add("ppp0", Kind::Ppp, true);
        EXPECT_EQ(_classifier.primaryInterface(InterfaceClass::Cellular)->name, "ppp0");
    }

} // namespace
} // namespace veltrane::testsupport
