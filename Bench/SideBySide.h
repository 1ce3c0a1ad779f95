#pragma once

// A figure beside its anchor: both timed in the same run, in turns, so that the load of a shared
// machine weighs on both alike; the ratio is what a bench reports as its counter.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace veltrane::bench {

// The median of `runs` timings of `work`, in milliseconds.
inline double medianMilliseconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Medians of the subject and its anchor, timed alternately (one of each per round).
struct SideBySide {
    double subjectMs = 0;
    double anchorMs = 0;
    double ratio() const { return anchorMs > 0 ? subjectMs / anchorMs : 0; }
};

inline SideBySide timeSideBySide(int rounds, const std::function<void()>& subject, const std::function<void()>& anchor)
{
    std::vector<double> subjectTimes, anchorTimes;
    auto timeOnce = [](const std::function<void()>& work) {
        auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (int round = 0; round < rounds; ++round) {
        anchorTimes.push_back(timeOnce(anchor));
        subjectTimes.push_back(timeOnce(subject));
    }
    std::sort(subjectTimes.begin(), subjectTimes.end());
    std::sort(anchorTimes.begin(), anchorTimes.end());
    return { subjectTimes[subjectTimes.size() / 2], anchorTimes[anchorTimes.size() / 2] };
}

} // namespace veltrane::bench
