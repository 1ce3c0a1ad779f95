/*
 * Checks how data plan amounts are read and written as text, and when use of the plan raises an
 * alert. The alert tests set a limit, then drive a detector with staged counters and dates through
 * passAt(), while an observer collects the thresholds it announces. Counters are running totals,
 * so what a pass adds depends on the passes before it.
 */
#include "TrafficTestFixture.h"

#include "Traffic/DataPlan.h"

namespace veltrane::testsupport {
namespace {

    TEST(DataPlanAmounts, ReadsBinaryUnitsAndRefusesTheRest)
    {
        constexpr std::uint64_t MB = 1024 * 1024, GB = 1024 * MB;
        // Units step by 1024, in either case and with spaces around them: "800k" is 800 * 1024 =
        // 819200, and a bare number is bytes. An amount below one byte, such as "0.0001B", is
        // refused just as zero is.
        const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
            { "2GB", 2 * GB },
            { "1.5 gb", 3 * GB / 2 },
            { " 500MB ", 500 * MB },
            { "800k", 800 * 1024 },
            { "4096", 4096 },
            { "1TB", 1024 * GB },
            { "0", std::nullopt },
            { "0.0001B", std::nullopt },
            { "-2GB", std::nullopt },
            { "2 XB", std::nullopt },
            { "GB", std::nullopt },
            { "", std::nullopt },
            { "1.2.3GB", std::nullopt },
            { "2000000TB", std::nullopt },
        };
        for (const auto& [text, expected] : cases)
            EXPECT_EQ(DataPlan::parseAmount(text), expected) << "\"" << text << "\"";
        // The text uses the largest unit that gives at least 1: 1536 is 1.5 * 1024 and so "1.5KB",
        // while 1000 stays below 1024 and is shown in bytes.
        const std::pair<std::uint64_t, const char*> shown[] = { { 2 * GB, "2GB" }, { 3 * GB / 2, "1.5GB" },
            { 500 * MB, "500MB" }, { 240 * MB + MB / 4, "240.25MB" }, { 1536, "1.5KB" }, { 1000, "1000B" } };
        for (const auto& [bytes, text] : shown)
            EXPECT_EQ(DataPlan::amountText(bytes), text) << bytes;
    }

    // The plan's alerts as the traffic passes give them: each threshold once a month.
    class DataPlanAlertTest : public TrafficTest {
    protected:
        void SetUp() override
        {
            TrafficTest::SetUp();
            _alertObservation = NotificationCenter::defaultCenter().addObserver(
                FlowDataDetector::planAlertNotification, [this](const Notification& note) {
                    _alerts.push_back(static_cast<int>(
                        note.userInfo->find(FlowDataDetector::planAlertThresholdKey)->integer().asSigned()));
                });
        }

        // One pass with the cellular counters at `bytes` received (nothing sent), in `month` of 2025.
        std::vector<int> passAt(std::uint32_t bytes, int month = 3)
        {
            _now = middleOf(2025, month);
            _counters->setSums(0, 0, 0, bytes);
            _detector->updateStates();
            // Runs what the pass left on the main loop, so that an alert delivered from there is
            // counted with this pass and not the next.
            RunLoop::main().runPending();
            // Copied and cleared, so each call returns just the alerts of its own pass.
            auto delivered = _alerts;
            _alerts.clear();
            return delivered;
        }

        // Made while the fixture is constructed, before SetUp() adds the observer; the restart
        // test puts a new one in its place.
        std::unique_ptr<FlowDataDetector> _detector = makeDetector();
        NotificationCenter::Token _alertObservation;
        std::vector<int> _alerts;
    };

    TEST_F(DataPlanAlertTest, EachThresholdAlertsOnceAMonth)
    {
        ASSERT_TRUE(DataPlan::setLimit(1000));
        struct Step {
            std::uint32_t counter;
            int month;
            std::vector<int> alerts;
        };
        // The order matters, as one detector sees all the steps. April starts from March's last
        // reading: 1600 - 1500 = 100 bytes, or 10 %, and 3000 - 1500 = 1500 bytes, or 150 %.
        const Step steps[] = {
            { 700, 3, {} }, // 70 %
            { 799, 3, {} }, // 79.9 %
            { 800, 3, { 80 } }, // 80 % exactly
            { 950, 3, {} }, // still past 80, already told
            { 1000, 3, { 100 } }, // the whole plan
            { 1500, 3, {} }, // told already this month
            { 1600, 4, {} }, // April: 100 bytes so far
            { 3000, 4, { 100 } }, // 1500: both thresholds at once, one alert
        };
        for (const auto& step : steps)
            EXPECT_EQ(passAt(step.counter, step.month), step.alerts) << step.counter << " in month " << step.month;
    }

    TEST_F(DataPlanAlertTest, AlertsSurviveARestartAndANewPlanStartsThemAgain)
    {
        ASSERT_TRUE(DataPlan::setLimit(1000));
        EXPECT_EQ(passAt(850), std::vector<int> { 80 });
        // What was told is in the settings store, not in the detector.
        SettingsStore::shared().resetForTesting();
        // A new detector at 900 of 1000 bytes is past 80 % but stays silent, because that
        // threshold was already told at 850.
        _detector = makeDetector();
        EXPECT_EQ(passAt(900), std::vector<int> {});

        // 910 of 1100 bytes is about 82.7 %: under the new limit 80 counts as untold again, and
        // 100 is not reached.
        ASSERT_TRUE(DataPlan::setLimit(1100));
        EXPECT_EQ(passAt(910), std::vector<int> { 80 });
        // Without a limit there is nothing to measure against, so even 5000 bytes raise no alert
        // and the share reads 0.
        ASSERT_TRUE(DataPlan::setLimit(std::nullopt));
        EXPECT_EQ(passAt(5000), std::vector<int> {});
        EXPECT_EQ(DataPlan::percentUsed(_detector->recordArray()->front()), 0);
    }

    TEST_F(DataPlanAlertTest, UseCountsBothDirectionsWithoutWrapping)
    {
        // Each counter fits 32 bits but their sum does not: added in 32 bits it would come to
        // 3705032704 instead of 8000000000.
        MonthFlowData month("2025-03", 0, 0, 4'000'000'000u, 4'000'000'000u);
        EXPECT_EQ(DataPlan::cellularUse(month), 8'000'000'000ull);
        ASSERT_TRUE(DataPlan::setLimit(16'000'000'000ull));
        EXPECT_EQ(DataPlan::percentUsed(month), 50);
    }

} // namespace
} // namespace veltrane::testsupport
