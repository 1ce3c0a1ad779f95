/*
 * Checks the steps that turn raw interface counters into traffic figures: reading counters from
 * the system or a staged file, sorting interfaces into Wi-Fi, cellular or neither, summing them in
 * 32 bits, and formatting bytes, boot time and month as text. Staged sources and directories
 * replace the machine's own where exact sums are expected. The one test that asks the real kernel
 * asserts just what holds on any Linux machine.
 */
#include "TrafficTestFixture.h"

#include "Platform/BootTime.h"
#include "Platform/FileInterfaceCounters.h"
#include "Platform/InterfaceClassifier.h"
#include "Platform/SystemInterfaceCounters.h"

#include <fstream>

namespace veltrane::testsupport {
namespace {

    TEST(FlowDataFormatting, BinaryUnits)
    {
        struct Case {
            std::uint32_t bytes;
            const char* text;
        };
        // The unit is chosen from the exact byte count and the rounding comes afterwards, so
        // 1048575 is still KB although 1048575 / 1024 = 1023.999 prints as 1024.0. Each larger
        // unit shows one more decimal: none for B, then one, two and three.
        const Case cases[] = {
            { 0, "0B" },
            { 1023, "1023B" },
            { 1024, "1.0KB" },
            { 1536, "1.5KB" },
            { 1048575, "1024.0KB" },
            { 1048576, "1.00MB" },
            { 1073741823, "1024.00MB" },
            { 1073741824, "1.000GB" },
            { 3221225472u, "3.000GB" },
            { 4294967295u, "4.000GB" },
        };
        for (const auto& each : cases)
            EXPECT_EQ(FlowDataDetector::bytesToAvaiUnit(each.bytes), each.text) << each.bytes;
    }

    TEST(FlowDataSampling, SumsWrapAt32Bits)
    {
        TemporaryHome home;
        // The directory is not created, so the classifier knows no interface and the names alone
        // decide: en* counts as Wi-Fi, pdp_ip* as cellular.
        InterfaceClassifier nothingStaged(home.path() / "sys-class-net");
        StagedCounters counters;
        // Wi-Fi sent is 4294967295 + 2, which wraps to 1, and received is 10 + 4294967290, which
        // wraps to 4. Cellular sent is 1 + 4294967295, which wraps to 0, and received is 1 + 0 =
        // 1.
        counters.set({ { "en0", 4294967295u, 10 }, { "en5", 2, 4294967290u }, { "pdp_ip3", 1, 1 },
            { "pdp_ip0", 4294967295u, 0 } });
        EXPECT_EQ(FlowDataDetector::getCurrentTotalFlowData(counters, nothingStaged), MonthFlowData("", 1, 4, 0, 1));
        // A failed read yields the default record, not the sums of the last good read.
        counters.fail();
        EXPECT_EQ(FlowDataDetector::getCurrentTotalFlowData(counters, nothingStaged), MonthFlowData());
    }

    TEST(FlowDataSampling, LinuxInterfacesCountByWhatTheKernelSaysOfThem)
    {
        // A laptop with Wi-Fi, a wired port, a modem and a container host's virtual links; "en0" is no
        // interface of this machine, so it keeps the handset's naming.
        TemporaryHome home;
        StagedNetClass net(home.path() / "sys-class-net");
        using Kind = StagedNetClass::Kind;
        net.add("lo", Kind::Loopback);
        net.add("wlp2s0", Kind::WirelessPhyOnly);
        net.add("eth0", Kind::Ethernet);
        net.add("wwan0", Kind::Wwan);
        net.add("ppp0", Kind::Ppp);
        net.add("rmnet0", Kind::RawIp);
        net.add("docker0", Kind::Bridge);
        net.add("veth9f3", Kind::Veth);
        net.add("tun0", Kind::Tun);
        StagedCounters counters;
        counters.set({ { "lo", 1000000, 1000000 }, { "wlp2s0", 100, 200 }, { "eth0", 10, 20 }, { "wwan0", 1, 2 },
            { "ppp0", 3, 4 }, { "rmnet0", 5, 6 }, { "docker0", 70000, 70000 }, { "veth9f3", 80000, 80000 },
            { "tun0", 90000, 90000 }, { "en0", 1000, 2000 } });
        // Wi-Fi takes wlp2s0, eth0 and en0: 100 + 10 + 1000 = 1110 sent, 200 + 20 + 2000 = 2220
        // received. Cellular takes wwan0, ppp0 and rmnet0: 1 + 3 + 5 = 9 and 2 + 4 + 6 = 12.
        // Loopback, bridge, veth and tun stay out, and their large counters would show at once in
        // a sum.
        EXPECT_EQ(FlowDataDetector::getCurrentTotalFlowData(counters, InterfaceClassifier(net.root())),
            MonthFlowData("", 1110, 2220, 9, 12));
    }

    TEST(FlowDataSampling, KernelSourcesAnswer)
    {
        // Whatever the machine's interfaces, the kernel list is readable and loopback is on it.
        auto counters = SystemInterfaceCounters().interfaceCounters();
        ASSERT_TRUE(counters);
        EXPECT_TRUE(
            std::any_of(counters->begin(), counters->end(), [](const auto& each) { return each.name == "lo"; }));
        auto boot = BootTime::systemBootSeconds();
        ASSERT_TRUE(boot);
        EXPECT_GT(*boot, 0);
        EXPECT_LE(*boot, static_cast<std::int64_t>(std::time(nullptr)));
        // uptime() gives the moment of boot in seconds since 1970, not the time elapsed since
        // then.
        EXPECT_EQ(FlowDataDetector::uptime(), *boot);
    }

    TEST(FileInterfaceCounters, ParsesStagedLines)
    {
        // Comment lines, blank lines, tabs, surrounding spaces and a carriage return are
        // tolerated. 4294967297 is 2^32 + 1, so it is accepted and wraps to 1.
        auto parsed = FileInterfaceCounters::parse("# staged\nen0 100 200\n\n  pdp_ip0\t5 6  \r\nen1 4294967297 0\n");
        ASSERT_TRUE(parsed);
        EXPECT_EQ(
            *parsed, (std::vector<InterfaceCounter> { { "en0", 100, 200 }, { "pdp_ip0", 5, 6 }, { "en1", 1, 0 } }));
        // Empty text is a successful read without interfaces, which differs from the missing
        // result of a malformed line.
        EXPECT_EQ(FileInterfaceCounters::parse(""), std::vector<InterfaceCounter> {});

        // One bad line spoils the whole text: too few or too many fields, a sign, trailing
        // letters, or a number too large even for 64 bits.
        for (const char* bad : { "en0 100", "en0 100 200 300", "en0 -1 2", "en0 1x 2", "en0 99999999999999999999 1" })
            EXPECT_FALSE(FileInterfaceCounters::parse(bad)) << bad;
    }

    TEST(FileInterfaceCounters, ReadsTheFileAfreshEachTime)
    {
        TemporaryHome home;
        auto path = home.path() / "counters.txt";
        FileInterfaceCounters source(path);
        // A file that does not exist is a failed read, not an empty list.
        EXPECT_FALSE(source.interfaceCounters());
        {
            // The unnamed stream closes at the end of the statement, so the text is on disk before
            // the next read.
            std::ofstream(path) << "en0 1 2\n";
        }
        EXPECT_EQ(source.interfaceCounters(), (std::vector<InterfaceCounter> { { "en0", 1, 2 } }));
        {
            std::ofstream(path) << "en0 3 4\n";
        }
        EXPECT_EQ(source.interfaceCounters(), (std::vector<InterfaceCounter> { { "en0", 3, 4 } }));
    }

    TEST(BootTime, ReadsTheBtimeLine)
    {
        // The btime line is found among the others; a missing, non-numeric or negative value gives
        // no result.
        EXPECT_EQ(BootTime::parseProcStat("cpu  1 2 3\nintr 5\nbtime 1700000000\nprocesses 9\n"), 1700000000);
        EXPECT_FALSE(BootTime::parseProcStat("cpu 1 2 3\n"));
        EXPECT_FALSE(BootTime::parseProcStat("btime x\n"));
        EXPECT_FALSE(BootTime::parseProcStat("btime -5\n"));
    }

    TEST(MonthText, FourDigitYearAndTwoDigitMonth)
    {
        // May must come out as 05: record keys have this same form, and the summary file names its
        // months by the two digits.
        EXPECT_EQ(FlowDataDetector::monthText(middleOf(2012, 5)), "2012-05");
        EXPECT_EQ(FlowDataDetector::monthText(middleOf(2026, 12)), "2026-12");
    }

} // namespace
} // namespace veltrane::testsupport
