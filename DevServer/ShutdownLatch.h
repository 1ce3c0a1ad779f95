#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace veltrane::devserver {

// Set once when the server stops; long waits (staged delays, push long-polls) wait on it so a
// shutdown never hangs behind them.
class ShutdownLatch {
public:
    void trigger()
    {
        std::lock_guard lock(_mutex);
        _triggered = true;
        _changed.notify_all();
    }
    // Waits up to `duration`; true when the latch was triggered meanwhile.
    template <typename Duration> bool waitFor(Duration duration)
    {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, duration, [this] { return _triggered; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _triggered = false;
};

} // namespace veltrane::devserver
