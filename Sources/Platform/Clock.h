#pragma once

#include <atomic>
#include <chrono>

namespace veltrane {

// Time as the run loop sees it, in seconds. Tests install a VirtualClock and move it by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    virtual bool isVirtual() const { return false; }
};

class SystemClock final : public Clock {
public:
    double now() const override
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double start = 1000.0)
        : _now(start)
    {
    }
    double now() const override { return _now.load(); }
    bool isVirtual() const override { return true; }
    void set(double seconds) { _now.store(seconds); }

private:
    std::atomic<double> _now;
};

} // namespace veltrane
