/*
 * Runs traffic-counting passes against fake interface counters, a settable clock and boot time,
 * and the fixture's home folder, then checks what a pass leaves behind. A pass adds the growth of
 * four counters since the saved baselines to the current month's record, writes the ledger, and
 * only then moves the baselines up to the new sample. The tests seed ledger and settings before
 * makeDetector(), because the detector reads both when it is made; updateStates() then runs one
 * pass. Results are checked in memory and on disk, since the next start has only the files to go
 * by.
 */
#include "TrafficTestFixture.h"

#include <filesystem>
#include <fstream>

namespace veltrane::testsupport {
namespace {

    using Records = std::vector<MonthFlowData>;

    // With no ledger there is nothing to subtract from, so the sums are stored as they stand: 100
    // + 10 = 110 and 200 + 20 = 220 for Wi-Fi, 1 + 3 = 4 and 2 + 4 = 6 for cellular.
    TEST_F(TrafficTest, FirstPassRecordsTheRawSumsSinceTheRestart)
    {
        // Every "en" interface is Wi-Fi, every "pdp_ip" one cellular; the rest do not count.
        _counters->set({ { "en0", 100, 200 }, { "en1", 10, 20 }, { "pdp_ip0", 1, 2 }, { "pdp_ip1", 3, 4 },
            { "lo0", 7777, 7777 }, { "eth0", 5555, 5555 }, { "ppp0", 3333, 3333 } });
        auto detector = makeDetector();
        EXPECT_FALSE(detector->lastSavedTime());
        EXPECT_TRUE(detector->recordArray()->empty());

        detector->updateStates();

        Records expected { MonthFlowData("2025-03", 110, 220, 4, 6) };
        EXPECT_EQ(*detector->recordArray(), expected);
        EXPECT_EQ(FlowDataDetector::readLedgerFile(), expected);
        // The sample becomes the next pass's baseline, in memory and in the settings, so these
        // bytes are not added a second time.
        EXPECT_EQ(baselinesOf(*detector), (std::vector<std::uint32_t> { 110, 220, 4, 6 }));
        EXPECT_EQ(savedBaselines(), (std::vector<std::uint64_t> { 110, 220, 4, 6 }));
        // In this list false stands for the begin notice and true for the end notice.
        EXPECT_EQ(deliveredNotifications(), (std::vector<bool> { false, true }));
    }

    TEST_F(TrafficTest, PassAddsWhatTheCountersGrewBy)
    {
        // One value is used for all four counters, so a case checks the same arithmetic in every
        // column. The baseline is the reading at the last pass, the sample the reading now.
        struct Case {
            const char* name;
            std::time_t now;
            std::uint32_t baseline;
            std::uint32_t sample;
            Records expected;
        };
        const Records stored { allCounters("2025-03", 100000), allCounters("2025-02", 4444) };
        // Growth is taken modulo 2^32, the width of the counters. From 4294967000 it is 296 bytes
        // to the wrap and 500 after it, so 796 are added, not a huge or negative number. A new
        // month starts at the growth alone and goes to the front; months skipped in between get no
        // record.
        const Case cases[] = {
            { "same month", middleOf(2025, 3), 5000, 7000,
                { allCounters("2025-03", 102000), allCounters("2025-02", 4444) } },
            { "new month", middleOf(2025, 4), 5000, 7000,
                { allCounters("2025-04", 2000), allCounters("2025-03", 100000), allCounters("2025-02", 4444) } },
            { "wrap in the same month", middleOf(2025, 3), 4294967000u, 500,
                { allCounters("2025-03", 100796), allCounters("2025-02", 4444) } },
            { "wrap into a new month", middleOf(2025, 4), 4294967000u, 500,
                { allCounters("2025-04", 796), allCounters("2025-03", 100000), allCounters("2025-02", 4444) } },
            { "a new year", middleOf(2026, 1), 5000, 7000,
                { allCounters("2026-01", 2000), allCounters("2025-03", 100000), allCounters("2025-02", 4444) } },
        };
        for (const auto& each : cases) {
            SCOPED_TRACE(each.name);
            std::filesystem::remove_all(_home.documents());
            writeLedger(stored, _bootSeconds + 60); // written after the last start: baselines still apply
            storeBaselines(each.baseline);
            // Drops the settings held in memory, so the baselines the new detector reports must
            // have come back from the saved file.
            SettingsStore::shared().resetForTesting();
            _now = each.now;
            _counters->setAll(each.sample);

            auto detector = makeDetector();
            EXPECT_EQ(baselinesOf(*detector), std::vector<std::uint32_t>(4, each.baseline));
            detector->updateStates();

            EXPECT_EQ(*detector->recordArray(), each.expected);
            EXPECT_EQ(FlowDataDetector::readLedgerFile(), each.expected);
            // The baseline follows the sample even after a wrap, where it is lower than before.
            EXPECT_EQ(baselinesOf(*detector), std::vector<std::uint32_t>(4, each.sample));
            EXPECT_EQ(savedBaselines(), std::vector<std::uint64_t>(4, each.sample));
        }
    }

    // A restart sets the interface counters back to zero, so a baseline from before it must not be
    // subtracted from readings taken after it. The detector finds out by comparing the boot time
    // with the time of the ledger.
    TEST_F(TrafficTest, StartUpDropsTheBaselinesOnlyAfterARestart)
    {
        constexpr std::int64_t written = 1'700'000'000;
        struct Case {
            const char* name;
            bool ledgerPresent;
            std::int64_t bootSeconds;
            std::uint32_t expectedBaseline;
        };
        // The same second already counts as a restart; only a boot at least one second before the
        // write keeps the 5000. Without a ledger there is no time to compare with, and the
        // baselines stay.
        const Case cases[] = {
            { "booted before the ledger was written", true, written - 1, 5000 },
            { "booted the same second", true, written, 0 },
            { "booted after the ledger was written", true, written + 3600, 0 },
            { "no ledger yet", false, written + 3600, 5000 },
        };
        for (const auto& each : cases) {
            SCOPED_TRACE(each.name);
            std::filesystem::remove_all(_home.documents());
            SettingsStore::shared().resetForTesting();
            if (each.ledgerPresent)
                writeLedger({ allCounters("2025-03", 100000) }, written);
            storeBaselines(5000);
            SettingsStore::shared().resetForTesting();
            _bootSeconds = each.bootSeconds;

            auto detector = makeDetector();
            EXPECT_EQ(detector->bootTimeAtStart().secondsSince1970, static_cast<double>(each.bootSeconds));
            EXPECT_EQ(detector->lastSavedTime().has_value(), each.ledgerPresent);
            EXPECT_EQ(baselinesOf(*detector), std::vector<std::uint32_t>(4, each.expectedBaseline));
            // The reset reaches the file, not just memory.
            EXPECT_EQ(savedBaselines(), std::vector<std::uint64_t>(4, each.expectedBaseline));

            // After a restart the first pass adds the full counters since then.
            _counters->setAll(7000);
            detector->updateStates();
            // With a ledger, a kept baseline adds 7000 - 5000 = 2000 and a dropped one the full
            // 7000, for 102000 or 107000. Without one the first record takes the raw 7000,
            // although the baseline is still 5000.
            std::uint32_t added = 7000 - each.expectedBaseline;
            std::uint32_t expectedTotal = each.ledgerPresent ? 100000 + added : 7000;
            EXPECT_EQ(detector->recordArray()->front(), allCounters("2025-03", expectedTotal));
        }
    }

    // The ledger has to be written before the baselines move. Were they moved up after a failed
    // write, the 2000 bytes between 5000 and 7000 would never reach the ledger.
    TEST_F(TrafficTest, FailedLedgerWriteStopsThePass)
    {
        writeLedger({ allCounters("2025-03", 100000) }, _bootSeconds + 60);
        storeBaselines(5000);
        // With a server address set, postsInFlight() staying at 0 below says that the failed pass
        // stopped before posting, not that it had nowhere to post.
        SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue("http://127.0.0.1:9"));
        SettingsStore::shared().save();
        auto detector = makeDetector();
        // A folder where the ledger goes: the atomic replace cannot put a file there.
        std::filesystem::remove(FlowDataDetector::ledgerPath());
        std::filesystem::create_directories(FlowDataDetector::ledgerPath() / "blocker");
        int failureNotices = 0;
        auto failure = NotificationCenter::defaultCenter().addObserver(
            FlowDataDetector::detectFlowDataFailedNotification, [&](const Notification&) { ++failureNotices; });

        _counters->setAll(7000);
        detector->updateStates();

        // Nothing after the write happened, and the ledger stays as stored, like the baselines.
        EXPECT_EQ(*detector->recordArray(), Records { allCounters("2025-03", 100000) });
        EXPECT_EQ(baselinesOf(*detector), std::vector<std::uint32_t>(4, 5000));
        EXPECT_EQ(savedBaselines(), std::vector<std::uint64_t>(4, 5000));
        EXPECT_EQ(deliveredNotifications(), std::vector<bool> { false });
        // Instead of the end notice, the failure notice: screens waiting for the end stop waiting.
        EXPECT_EQ(failureNotices, 1);
        EXPECT_FALSE(std::filesystem::exists(FlowDataDetector::yearSummaryPath("2025")));
        EXPECT_EQ(detector->postsInFlight(), 0u);

        // Once the ledger can be written again, the traffic since the old baselines counts once:
        // 100000 + (8000 - 5000), not the failed pass's 2000 on top.
        std::filesystem::remove_all(FlowDataDetector::ledgerPath());
        // Takes the server address away again before the pass that succeeds.
        SettingsStore::shared().setValue(SettingsKey::ServerUrl, std::nullopt);
        _counters->setAll(8000);
        detector->updateStates();
        EXPECT_EQ(*detector->recordArray(), Records { allCounters("2025-03", 103000) });
        EXPECT_EQ(FlowDataDetector::readLedgerFile(), Records { allCounters("2025-03", 103000) });
        EXPECT_EQ(baselinesOf(*detector), std::vector<std::uint32_t>(4, 8000));
        // The list keeps growing over the test: one lone begin from the failed pass, then the
        // begin and end of the good one.
        EXPECT_EQ(deliveredNotifications(), (std::vector<bool> { false, false, true }));
        EXPECT_EQ(failureNotices, 1);
    }

    // The failed read is not treated apart: 0 - 5000 wraps to 4294962296, and adding 100000 wraps
    // again, so the month ends at 95000. The baselines become 0, and the next good reading counts
    // in full.
    TEST_F(TrafficTest, CounterFailureGivesAZeroSample)
    {
        storeBaselines(5000);
        writeLedger({ allCounters("2025-03", 100000) }, _bootSeconds + 60);
        _counters->fail();
        auto detector = makeDetector();
        detector->updateStates();
        // The usual arithmetic applies: 0 - 5000 modulo 2^32.
        EXPECT_EQ(detector->recordArray()->front(), allCounters("2025-03", 100000u + (0u - 5000u)));
        EXPECT_EQ(baselinesOf(*detector), std::vector<std::uint32_t>(4, 0));
    }

    TEST_F(TrafficTest, UnreadableLedgerStartsEmpty)
    {
        struct Case {
            const char* name;
            std::string bytes;
        };
        const Case cases[] = {
            { "garbage", "not a ledger at all" },
            { "empty", "" },
            { "a property list that is no archive", PlistValue(PlistArray { PlistValue("2025-03") }).toBinary() },
            { "truncated archive", FlowDataArchive::archive({ allCounters("2025-03", 1) }).toBinary().substr(0, 40) },
        };
        for (const auto& each : cases) {
            SCOPED_TRACE(each.name);
            std::filesystem::create_directories(_home.documents());
            {
                // The stream is a temporary that closes at the end of the statement, so the bytes
                // are on disk before the detector opens the ledger.
                std::ofstream(FlowDataDetector::ledgerPath(), std::ios::binary) << each.bytes;
            }
            _counters->setAll(7000);
            auto detector = makeDetector();
            // The saved time depends on the file being there, not on its content being readable.
            EXPECT_TRUE(detector->lastSavedTime());
            EXPECT_TRUE(detector->recordArray()->empty());
            detector->updateStates();
            // The full 7000 is expected in the later cases too, although the case before left 7000
            // as the baselines; subtracting those would give 0.
            EXPECT_EQ(FlowDataDetector::readLedgerFile(), Records { allCounters("2025-03", 7000) });
            std::filesystem::remove(FlowDataDetector::ledgerPath());
        }
    }

    TEST_F(TrafficTest, ReadersKeepTheirCopyWhileAPassReplacesTheLedger)
    {
        auto detector = makeDetector();
        _counters->setAll(7000);
        detector->updateStates();
        auto before = detector->recordArray();
        _now = middleOf(2025, 4);
        // The counters have not moved since March, so this pass adds 0 bytes, yet April still gets
        // a record of its own. The list read earlier must not change with it.
        detector->updateStates();
        EXPECT_EQ(*before, Records { allCounters("2025-03", 7000) });
        EXPECT_EQ(detector->recordArray()->size(), 2u);
    }

} // namespace
} // namespace veltrane::testsupport
