/*
 * Exercises the main run loop, the default notification centre and a worker pool through their
 * public calls. The run loop fixture makes the test thread the main one and swaps in a virtual
 * clock, so the timer tests decide the time themselves through advance(). Work posted from another
 * thread waits until the test pumps the loop with runMainLoopUntil(). The last two tests need
 * neither the fixture nor its clock.
 */
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/WorkerPool.h"

#include "Support/MainLoopWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace veltrane;

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().bindToCurrentThread();
        RunLoop::main().reset();
        _clock = std::make_shared<VirtualClock>();
        RunLoop::main().setClock(_clock);
    }
    // The loop outlives the fixture, so a system clock is put back; otherwise later users of the
    // loop in this process would be left on the virtual one.
    void TearDown() override
    {
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<SystemClock>());
    }
    std::shared_ptr<VirtualClock> _clock;
};

TEST_F(RunLoopTest, TimersFireInDueOrderOnTheVirtualClock)
{
    std::vector<std::string> fired;
    auto late = RunLoop::main().schedule(0.5, [&] { fired.push_back("late"); });
    auto early = RunLoop::main().schedule(0.2, [&] { fired.push_back("early"); });
    RunLoop::main().advance(0.1);
    EXPECT_TRUE(fired.empty());
    // 0.1 + 0.1 reaches 0.2, where only the early timer is due although it was scheduled second.
    // The next step ends at 1.2, past the late timer's 0.5.
    RunLoop::main().advance(0.1);
    EXPECT_EQ(fired, (std::vector<std::string> { "early" }));
    RunLoop::main().advance(1);
    EXPECT_EQ(fired, (std::vector<std::string> { "early", "late" }));
}

TEST_F(RunLoopTest, CancelledOrDroppedTimersNeverFire)
{
    int count = 0;
    {
        // The returned handle owns the timer: it dies at the closing brace, and the timer with it.
        auto dropped = RunLoop::main().schedule(0.1, [&] { ++count; });
    }
    auto cancelled = RunLoop::main().schedule(0.1, [&] { ++count; });
    cancelled.cancel();
    // detach() lets the timer outlive its handle. Adding 10 instead of 1 tells it apart, so a
    // total of 10 means that neither of the other two ran.
    RunLoop::main().schedule(0.1, [&] { count += 10; }).detach();
    RunLoop::main().advance(1);
    EXPECT_EQ(count, 10);
}

TEST_F(RunLoopTest, RepeatingTimerFiresOncePerInterval)
{
    int count = 0;
    auto repeating = RunLoop::main().scheduleRepeating(0.25, [&] { ++count; });
    // Due at 0.25, 0.5, 0.75 and 1.0, so a single long step must fire four times, including the
    // one exactly at its end.
    RunLoop::main().advance(1.0);
    EXPECT_EQ(count, 4);
}

TEST_F(RunLoopTest, PostsFromWorkersRunOnTheMainThreadInOrder)
{
    auto mainThread = std::this_thread::get_id();
    std::vector<int> order;
    std::atomic<bool> allOnMain { true };
    std::thread worker([&] {
        for (int index = 0; index < 100; ++index)
            RunLoop::main().post([&, index] {
                allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                order.push_back(index);
            });
    });
    // Joining first is fine because post() does not wait. All 100 jobs are then queued before the
    // loop is pumped.
    worker.join();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return order.size() == 100; }));
    EXPECT_TRUE(allOnMain);
    for (int index = 0; index < 100; ++index)
        EXPECT_EQ(order[index], index);
}

TEST_F(RunLoopTest, PostAndWaitReturnsAfterTheMainThreadRanIt)
{
    std::atomic<bool> ran { false }, workerSawIt { false };
    std::thread worker([&] {
        RunLoop::main().postAndWait([&] { ran = true; });
        workerSawIt = ran.load();
    });
    // The pumping must come before the join: the worker is blocked in postAndWait() until this
    // thread runs its job, so joining first would deadlock.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return ran.load(); }));
    worker.join();
    EXPECT_TRUE(workerSawIt);
}

TEST(NotificationCenter, NoUserInfoDiffersFromAnEmptyDictionary)
{
    std::vector<bool> hadUserInfo;
    auto token = NotificationCenter::defaultCenter().addObserver(
        "TestNotification", [&](const Notification& note) { hadUserInfo.push_back(note.userInfo.has_value()); });
    NotificationCenter::defaultCenter().post("TestNotification");
    NotificationCenter::defaultCenter().post("TestNotification", nullptr, PlistDictionary {});
    NotificationCenter::defaultCenter().post("OtherNotification");
    // Two entries, not three: the post under another name never reached the observer.
    EXPECT_EQ(hadUserInfo, (std::vector<bool> { false, true }));
    token.reset();
    NotificationCenter::defaultCenter().post("TestNotification");
    EXPECT_EQ(hadUserInfo.size(), 2u);
}

TEST(WorkerPool, RunsEveryJobAndReportsIdle)
{
    WorkerPool pool(3);
    // Atomic because the jobs of three workers may increment it at once.
    std::atomic<int> done { 0 };
    for (int index = 0; index < 50; ++index)
        pool.submit([&] { ++done; });
    pool.waitIdle();
    EXPECT_EQ(done.load(), 50);
}
