#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace veltrane::devserver {

// The workers of one listener. A kept-alive connection holds its worker for as long as it stays
// open, so a crowd of handsets needs many at once; an idle server needs few. The pool keeps
// `coreThreads` waiting, starts another whenever a job finds none idle (up to `maximumThreads`;
// past that, jobs wait their turn), and lets a worker beyond the core go once it has waited
// `idleTimeout` for work.
class ElasticThreadPool final : public httplib::TaskQueue {
public:
    ElasticThreadPool(std::size_t coreThreads, std::size_t maximumThreads, std::chrono::milliseconds idleTimeout);
    ~ElasticThreadPool() override;
    ElasticThreadPool(const ElasticThreadPool&) = delete;
    ElasticThreadPool& operator=(const ElasticThreadPool&) = delete;

    void enqueue(std::function<void()> job) override;
    // Runs what is queued, then waits for every worker to end.
    void shutdown() override;

    std::size_t threadCount() const;

    // The core size for this machine: its processors, at least two and at most sixteen (three
    // listeners stay well under 64 idle threads).
    static std::size_t coreThreadsForMachine();

private:
    void work();
    void startWorker();

    const std::size_t _coreThreads;
    const std::size_t _maximumThreads;
    const std::chrono::milliseconds _idleTimeout;
    mutable std::mutex _lock;
    std::condition_variable _jobArrived;
    std::condition_variable _workerEnded;
    std::deque<std::function<void()>> _jobs;
    std::size_t _threads = 0;
    std::size_t _idle = 0;
    bool _shuttingDown = false;
};

} // namespace veltrane::devserver
