/*
 * Runs queued jobs on a fixed set of threads. The queue, the running count and the stop flag share
 * one lock; _wake tells workers of jobs or of stopping, and _idle tells waiters that all work is
 * done.
 */
#include "Platform/WorkerPool.h"

namespace veltrane {

WorkerPool::WorkerPool(std::size_t threadCount)
{
    for (std::size_t index = 0; index < threadCount; ++index)
        _threads.emplace_back([this] { work(); });
}

// Workers leave only once the queue is empty, so jobs already submitted still run before the joins
// return.
WorkerPool::~WorkerPool()
{
    {
        std::lock_guard guard(_lock);
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& thread : _threads)
        thread.join();
}

void WorkerPool::submit(std::function<void()> job)
{
    {
        std::lock_guard guard(_lock);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

// Must not be called from a job: that job counts as running, so the wait would never end.
void WorkerPool::waitIdle()
{
    std::unique_lock guard(_lock);
    _idle.wait(guard, [this] { return _jobs.empty() && _running == 0; });
}

bool WorkerPool::isIdle()
{
    std::lock_guard guard(_lock);
    return _jobs.empty() && _running == 0;
}

void WorkerPool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock guard(_lock);
            _wake.wait(guard, [this] { return _stopping || !_jobs.empty(); });
            if (_jobs.empty())
                return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
            // Counted under the same lock as the removal, so the pool never looks idle between
            // taking a job and running it.
            ++_running;
        }
        // Runs unlocked, so a job may itself submit more.
        job();
        {
            std::lock_guard guard(_lock);
            --_running;
            if (_jobs.empty() && _running == 0)
                _idle.notify_all();
        }
    }
}

} // namespace veltrane
