/*
 * Runs queued jobs on a core set of threads that grows under load and shrinks again after idle
 * time. One lock guards the queue, the counters and the shutdown flag. Adding a job may start a
 * worker, and shutdown waits until the last worker has left.
 */
#include "DevServer/ElasticThreadPool.h"

#include <algorithm>
#include <thread>

namespace veltrane::devserver {

ElasticThreadPool::ElasticThreadPool(
    std::size_t coreThreads, std::size_t maximumThreads, std::chrono::milliseconds idleTimeout)
    : _coreThreads(std::max<std::size_t>(1, coreThreads))
    , _maximumThreads(std::max(_coreThreads, maximumThreads))
    , _idleTimeout(idleTimeout)
{
    std::lock_guard guard(_lock);
    for (std::size_t worker = 0; worker < _coreThreads; ++worker)
        startWorker();
}

ElasticThreadPool::~ElasticThreadPool()
{
    shutdown();
}

std::size_t ElasticThreadPool::coreThreadsForMachine()
{
    // The lower bound also covers a result of 0, returned when the processor count is unknown.
    return std::clamp(std::thread::hardware_concurrency(), 2u, 16u);
}

void ElasticThreadPool::startWorker()
{
    // Detached: a worker leaving when idle cannot be joined by anyone; shutdown waits on the count.
    ++_threads;
    std::thread([this] { work(); }).detach();
}

void ElasticThreadPool::enqueue(std::function<void()> job)
{
    {
        std::lock_guard guard(_lock);
        if (_shuttingDown)
            return;
        _jobs.push_back(std::move(job));
        // A woken worker counts as idle until it regains the lock, so idle workers are compared
        // with all waiting jobs: one idle and two queued starts another.
        if (_idle < _jobs.size() && _threads < _maximumThreads)
            startWorker();
    }
    _jobArrived.notify_one();
}

void ElasticThreadPool::work()
{
    std::unique_lock guard(_lock);
    for (;;) {
        ++_idle;
        bool arrived = _jobArrived.wait_for(guard, _idleTimeout, [this] { return _shuttingDown || !_jobs.empty(); });
        --_idle;
        // Leaving needs an empty queue, so jobs already queued still run during shutdown.
        if (_jobs.empty() && (_shuttingDown || (!arrived && _threads > _coreThreads)))
            break;
        if (_jobs.empty())
            continue;
        auto job = std::move(_jobs.front());
        _jobs.pop_front();
        guard.unlock();
        // Runs unlocked so others can proceed. A job must not throw, as that would end the
        // process.
        job();
        guard.lock();
    }
    --_threads;
    // Notified under the lock, so shutdown cannot return and let the pool be destroyed during this
    // call.
    _workerEnded.notify_all();
}

void ElasticThreadPool::shutdown()
{
    std::unique_lock guard(_lock);
    _shuttingDown = true;
    _jobArrived.notify_all();
    _workerEnded.wait(guard, [this] { return _threads == 0; });
}

std::size_t ElasticThreadPool::threadCount() const
{
    std::lock_guard guard(_lock);
    return _threads;
}

} // namespace veltrane::devserver
