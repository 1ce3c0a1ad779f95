/*
 * Keeps two queues under one lock, posted closures and timers, and drains them on the thread that
 * drives the loop. runUntil alternates a pass over what is ready with a sleep that a post, a stop
 * request or the next timer deadline ends. Actions run with the lock released, so they may post,
 * schedule or cancel without deadlock. With a virtual clock timers do not shorten the sleep, and
 * advance steps the time from one due timer to the next.
 */
#include "Platform/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace veltrane {

RunLoop& RunLoop::main()
{
    static RunLoop* loop = new RunLoop(); // never destroyed: workers may post during exit
    return *loop;
}

RunLoop::RunLoop()
    : _clock(std::make_shared<SystemClock>())
    , _thread(std::this_thread::get_id())
{
}

void RunLoop::bindToCurrentThread()
{
    std::lock_guard guard(_lock);
    _thread = std::this_thread::get_id();
}

bool RunLoop::isCurrentThread() const
{
    std::lock_guard guard(_lock);
    return _thread == std::this_thread::get_id();
}

void RunLoop::setClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard guard(_lock);
    _clock = std::move(clock);
}

const Clock& RunLoop::clock() const
{
    std::lock_guard guard(_lock);
    return *_clock;
}

void RunLoop::post(std::function<void()> action)
{
    {
        std::lock_guard guard(_lock);
        _posted.push_back(std::move(action));
    }
    _wake.notify_all();
}

void RunLoop::postAndWait(std::function<void()> action)
{
    // Waiting here on the loop's own thread would block the thread that has to run the action.
    if (isCurrentThread()) {
        action();
        return;
    }
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    // Capturing the locals by reference holds because this frame is not left until the closure has
    // set `done`.
    post([&] {
        action();
        // The signal is given with the lock held, so the waiter cannot wake, return and destroy it
        // while notify_all is still using it.
        std::lock_guard guard(doneLock);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock wait(doneLock);
    doneSignal.wait(wait, [&] { return done; });
}

Timer RunLoop::schedule(double delaySeconds, std::function<void()> action)
{
    auto state = std::make_shared<Timer::State>();
    state->action = std::move(action);
    {
        std::lock_guard guard(_lock);
        // A negative delay counts as zero: the timer is due at once but still waits for the loop's
        // next pass.
        state->dueTime = _clock->now() + std::max(0.0, delaySeconds);
        // Breaks ties between equal due times, so such timers fire in the order they were
        // scheduled.
        state->order = _nextOrder++;
        _timers.push_back(state);
    }
    _wake.notify_all();
    return Timer(state);
}

Timer RunLoop::scheduleRepeating(double intervalSeconds, std::function<void()> action)
{
    Timer timer = schedule(intervalSeconds, std::move(action));
    std::lock_guard guard(_lock);
    // The last entry is the timer just added only because timers are created on one thread. The
    // floor of a millisecond matters because an interval of 0 marks a one-shot timer.
    _timers.back()->interval = std::max(intervalSeconds, 1e-3);
    return timer;
}

bool RunLoop::runPostedClosures()
{
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard guard(_lock);
        // Takes the whole batch at once; what these actions post waits for the next call, so a
        // closure that posts itself again cannot hold the loop here.
        ready.swap(_posted);
    }
    for (auto& action : ready)
        action();
    return !ready.empty();
}

bool RunLoop::runDueTimers()
{
    bool ran = false;
    for (;;) {
        std::shared_ptr<Timer::State> due;
        {
            std::lock_guard guard(_lock);
            std::erase_if(_timers, [](const auto& timer) { return timer->cancelled; });
            // Read anew for each timer, so one that falls due while an earlier action runs still
            // fires in this call.
            double now = _clock->now();
            for (const auto& timer : _timers)
                if (timer->dueTime <= now
                    && (!due || std::tie(timer->dueTime, timer->order) < std::tie(due->dueTime, due->order)))
                    due = timer;
            if (!due)
                return ran;
            if (due->interval > 0) {
                // With interval 1, due at 10 and the time now 13.5, the system clock gives one
                // firing and then 14.5; a virtual clock fires for 10, 11, 12 and 13 and leaves 14.
                due->dueTime += due->interval;
                if (due->dueTime <= now && !_clock->isVirtual())
                    due->dueTime = now + due->interval; // a stalled loop does not fire a burst
            } else {
                // A one-shot timer is spent before its action runs, and the next turn of this loop
                // erases it.
                due->cancelled = true;
            }
        }
        auto action = due->action; // a copy: the action may cancel its own timer
        if (action)
            action();
        ran = true;
    }
}

double RunLoop::nextDueTime()
{
    std::lock_guard guard(_lock);
    double next = std::numeric_limits<double>::infinity();
    for (const auto& timer : _timers)
        if (!timer->cancelled)
            next = std::min(next, timer->dueTime);
    return next;
}

bool RunLoop::runPending()
{
    bool ran = runPostedClosures();
    // The call stands left of `||` so that timers run even when closures already did.
    ran = runDueTimers() || ran;
    return ran;
}

bool RunLoop::runUntil(const std::function<bool()>& done, double realTimeoutSeconds)
{
    using namespace std::chrono;
    auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(realTimeoutSeconds));
    for (;;) {
        runPending();
        // Asked before the deadline is checked, so a condition met by the last pass counts, and a
        // timeout of 0 still gives one full pass.
        if (done())
            return true;
        if (steady_clock::now() >= deadline)
            return false;
        std::unique_lock wait(_lock);
        if (_stopRequested) {
            // The request is used up here, so a later run does not end at once.
            _stopRequested = false;
            return done();
        }
        auto until = deadline;
        if (!_clock->isVirtual()) {
            double next = std::numeric_limits<double>::infinity();
            // The search of nextDueTime is repeated in place because that method takes the lock
            // already held here.
            for (const auto& timer : _timers)
                if (!timer->cancelled)
                    next = std::min(next, timer->dueTime);
            if (next != std::numeric_limits<double>::infinity()) {
                auto untilTimer = steady_clock::now()
                    + duration_cast<steady_clock::duration>(duration<double>(std::max(0.0, next - _clock->now())));
                until = std::min(until, untilTimer);
            }
        }
        // The condition is tested under the lock, so a post made since runPending is noticed
        // rather than slept through. A due timer is not part of it: the wait simply times out at
        // `until`.
        _wake.wait_until(wait, until, [&] { return !_posted.empty() || _stopRequested; });
    }
}

void RunLoop::run()
{
    // About 31 years, a finite number because infinity could not be converted to the steady
    // clock's ticks.
    runUntil([] { return false; }, 1e9);
}

void RunLoop::stop()
{
    {
        std::lock_guard guard(_lock);
        _stopRequested = true;
    }
    _wake.notify_all();
}

void RunLoop::advance(double seconds)
{
    auto* virtualClock = dynamic_cast<VirtualClock*>(_clock.get());
    if (!virtualClock)
        return;
    double target = virtualClock->now() + seconds;
    runPostedClosures();
    for (;;) {
        // Infinity when no timer is left, which ends the loop. From 0, advance(5) with a timer
        // repeating every 2 stops the clock at 2 and 4, then sets it to 5.
        double next = nextDueTime();
        if (next > target)
            break;
        // A timer that is already overdue must not turn the clock back.
        virtualClock->set(std::max(next, virtualClock->now()));
        runDueTimers();
        runPostedClosures();
    }
    virtualClock->set(target);
    runPending();
}

void RunLoop::reset()
{
    std::lock_guard guard(_lock);
    _posted.clear();
    for (auto& timer : _timers)
        timer->cancelled = true;
    _timers.clear();
    _stopRequested = false;
}

} // namespace veltrane
