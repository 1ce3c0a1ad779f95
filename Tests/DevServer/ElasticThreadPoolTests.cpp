/*
 * Checks how the pool's thread count follows its load, and what shutdown does with queued jobs.
 * Jobs block inside a Gathering, which keeps their workers busy until the test thread lets them
 * go, so the counts are read in a known state rather than by timing. The order is: enqueue, wait
 * until every held job has arrived, look at the pool, then release.
 */
#include "DevServer/ElasticThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace veltrane::devserver {
namespace {

    using namespace std::chrono_literals;

    // Jobs that hold their worker until all of them run at once (as kept-alive connections do).
    struct Gathering {
        explicit Gathering(int expected)
            : expected(expected)
        {
        }
        void arriveAndWait()
        {
            std::unique_lock guard(lock);
            ++arrived;
            changed.notify_all();
            // Waiting gives up the lock so that others can arrive; the flag lets a job that comes
            // after the release pass straight through.
            changed.wait(guard, [&] { return released; });
        }
        // False when they never all ran at once (a deadlock guard, not a timing).
        bool waitForEveryone()
        {
            std::unique_lock guard(lock);
            return changed.wait_for(guard, 60s, [&] { return arrived == expected; });
        }
        void release()
        {
            std::lock_guard guard(lock);
            released = true;
            changed.notify_all();
        }
        int expected;
        int arrived = 0;
        bool released = false;
        std::mutex lock;
        std::condition_variable changed;
    };

    TEST(ElasticThreadPool, GrowsForJobsThatHoldTheirWorkersAndShrinksBackToItsCore)
    {
        // Two core workers, at most 64, and 20 ms of idling before an extra one leaves.
        ElasticThreadPool pool(2, 64, 20ms);
        EXPECT_EQ(pool.threadCount(), 2u);
        Gathering crowd(40);
        for (int job = 0; job < 40; ++job)
            pool.enqueue([&] { crowd.arriveAndWait(); });
        ASSERT_TRUE(crowd.waitForEveryone()) << "the pool did not grow to run every held job at once";
        EXPECT_GE(pool.threadCount(), 40u);
        crowd.release();
        // The workers past the core leave once idle.
        for (int look = 0; look < 6000 && pool.threadCount() > 2; ++look)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(pool.threadCount(), 2u);
    }

    TEST(ElasticThreadPool, PastItsMaximumJobsWaitTheirTurnAndShutdownRunsWhatIsQueued)
    {
        std::atomic<int> ran { 0 };
        {
            ElasticThreadPool pool(1, 3, 1s);
            Gathering held(3);
            for (int job = 0; job < 3; ++job)
                pool.enqueue([&] { held.arriveAndWait(); });
            ASSERT_TRUE(held.waitForEveryone());
            for (int job = 0; job < 10; ++job)
                pool.enqueue([&] { ++ran; });
            EXPECT_EQ(pool.threadCount(), 3u) << "never more than the maximum";
            // All three workers are held, so none of the ten queued jobs can have started.
            EXPECT_EQ(ran.load(), 0);
            // Must come before shutdown, which runs the queue to its end and needs the held
            // workers back.
            held.release();
            pool.shutdown();
            EXPECT_EQ(ran.load(), 10);
            EXPECT_EQ(pool.threadCount(), 0u);
            pool.enqueue([&] { ++ran; });
        }
        EXPECT_EQ(ran.load(), 10) << "nothing runs after shutdown";
    }

} // namespace
} // namespace veltrane::devserver
