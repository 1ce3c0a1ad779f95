/*
 * Runs the detector the way the program does, with threads around it. One test reads the ledger
 * from a second thread while passes rewrite it; the other lets several threads ask for the shared
 * detector at once and then sends a pass through the loader's traffic task. Both stage the
 * counters so that a wrong or half-written record can be told from its values.
 */
#include "TrafficTestFixture.h"

#include "Core/DataLoader.h"
#include "Support/MainLoopWait.h"
#include "Traffic/TrafficTasks.h"

#include <atomic>
#include <thread>

namespace veltrane::testsupport {
namespace {

    TEST_F(TrafficTest, ScreenReadsAConsistentLedgerWhileAPassRuns)
    {
        auto detector = makeDetector();
        std::atomic<bool> done = false;
        std::atomic<int> torn = 0;
        std::thread reader([&] {
            while (!done) {
                auto records = detector->recordArray();
                // setAll gives the four counters one value, so a record whose first and last
                // counters differ mixes two passes. A whole key such as 2025-02 has seven
                // characters.
                for (const auto& record : *records)
                    if (record.wifiSent() != record.WWANReceived() || record.key().size() != 7)
                        ++torn;
            }
        });
        for (std::uint32_t pass = 1; pass <= 40; ++pass) {
            _counters->setAll(pass * 1000);
            // The month changes with each pass: pass 1 is February, 11 is December, 12 is January,
            // 13 February again. A month that comes round again still gets a new record, hence 40
            // records at the end.
            _now = middleOf(2025, 1 + static_cast<int>(pass % 12));
            detector->updateStates();
        }
        // The reader loops until this is set, so it has to come before the join.
        done = true;
        reader.join();
        EXPECT_EQ(torn, 0);
        EXPECT_EQ(detector->recordArray()->size(), 40u);
    }

    // The one test that makes the process's shared detector: it must be made once, from whichever
    // thread asks first, and the traffic task must run its pass.
    TEST_F(TrafficTest, TrafficTaskRunsAPassOfTheSharedDetector)
    {
        auto counters = std::make_shared<StagedCounters>();
        counters->setSums(10, 20, 30, 40);
        FlowDataDetector::Environment staged;
        // The shared detector outlives this test, so its environment owns the counters jointly and
        // its lambdas capture nothing of the fixture.
        staged.counters = counters;
        staged.bootSeconds = [] { return std::int64_t { 1000 }; };
        staged.now = [] { return middleOf(2025, 6); };
        // Has to come before the first call of detector(), which builds the shared instance from
        // this environment.
        FlowDataDetector::setSharedEnvironment(std::move(staged));
        TrafficTasks::install();

        // Sized up front, so each thread writes to a slot of its own and the references stay
        // valid.
        std::vector<FlowDataDetector*> seen(8, nullptr);
        std::vector<std::thread> askers;
        for (auto& slot : seen)
            askers.emplace_back([&slot] { slot = &FlowDataDetector::detector(); });
        for (auto& asker : askers)
            asker.join();
        for (auto* each : seen)
            EXPECT_EQ(each, seen.front());

        DataLoader loader(DataLoader::Startup::QueueTrafficTask);
        loader.waitUntilIdle();
        EXPECT_EQ(FlowDataDetector::readLedgerFile(),
            std::vector<MonthFlowData> { MonthFlowData("2025-06", 10, 20, 30, 40) });
        // An idle loader means the pass is over, but its notifications still have to be delivered
        // by the main loop.
        EXPECT_TRUE(runMainLoopUntil([&] { return _notifications.size() == 2; }));
        EXPECT_EQ(_notifications, (std::vector<bool> { false, true }));
    }

} // namespace
} // namespace veltrane::testsupport
