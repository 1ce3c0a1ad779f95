#pragma once

#include "Platform/Clock.h"
#include "Platform/Timer.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace veltrane {

// The process's main run loop: closures posted from any thread run on the main thread in the order
// they were posted; timers fire by the loop's clock. With a virtual clock, time moves only through
// advance(), which fires every timer that falls due on the way, in order.
class RunLoop {
public:
    // The main loop. The first thread to ask for it is the main thread (see bindToCurrentThread).
    static RunLoop& main();

    void bindToCurrentThread();
    bool isCurrentThread() const;

    void setClock(std::shared_ptr<Clock> clock);
    const Clock& clock() const;
    double now() const { return clock().now(); }

    // Runs `action` on the main thread later; safe from any thread.
    void post(std::function<void()> action);
    // Runs `action` on the main thread and returns when it has run. On the main thread: runs it now.
    void postAndWait(std::function<void()> action);

    // Timers are created and cancelled on the main thread.
    Timer schedule(double delaySeconds, std::function<void()> action);
    Timer scheduleRepeating(double intervalSeconds, std::function<void()> action);

    // Runs what is ready now: posted closures, then due timers. Returns whether anything ran.
    bool runPending();
    // Runs until `done` holds or `realTimeoutSeconds` of wall time pass, sleeping on the loop's
    // events (posts and, with the system clock, timer deadlines). Returns whether `done` held.
    bool runUntil(const std::function<bool()>& done, double realTimeoutSeconds);
    // Serves until stop() is called.
    void run();
    void stop();

    // Virtual clock only: moves time forward by `seconds`, firing due timers and running posts.
    void advance(double seconds);

    // Drops pending timers and closures; tests call it between cases.
    void reset();

private:
    RunLoop();
    bool runDueTimers();
    bool runPostedClosures();
    double nextDueTime();

    mutable std::mutex _lock;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _posted;
    std::vector<std::shared_ptr<Timer::State>> _timers;
    std::shared_ptr<Clock> _clock;
    std::thread::id _thread;
    unsigned long long _nextOrder = 0;
    bool _stopRequested = false;
};

} // namespace veltrane
