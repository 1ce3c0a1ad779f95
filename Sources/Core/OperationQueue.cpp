/*
 * Takes tasks from waiting to running to finished on a fixed set of worker threads. One lock
 * guards both lists and the stop flag; the two callbacks run outside it, so they may call add or
 * cancel.
 */
#include "Core/OperationQueue.h"

#include <algorithm>

namespace veltrane {

OperationQueue::OperationQueue(std::size_t maximumRunning, Step run, Step finished)
    : _run(std::move(run))
    , _finished(std::move(finished))
{
    for (std::size_t index = 0; index < maximumRunning; ++index)
        _threads.emplace_back([this] { work(); });
}

// Waiting tasks are dropped without either callback, but a running one still gets its finished
// step, because a worker reads the flag only between tasks. Must not be called on a worker, which
// would then join itself.
OperationQueue::~OperationQueue()
{
    {
        std::lock_guard guard(_lock);
        _stopping = true;
        _waiting.clear();
    }
    _wake.notify_all();
    for (auto& thread : _threads)
        thread.join();
}

void OperationQueue::add(std::shared_ptr<Task> task)
{
    {
        std::lock_guard guard(_lock);
        _waiting.push_back(std::move(task));
    }
    _wake.notify_one();
}

std::vector<std::shared_ptr<Task>> OperationQueue::operations() const
{
    std::lock_guard guard(_lock);
    std::vector<std::shared_ptr<Task>> held(_running.begin(), _running.end());
    held.insert(held.end(), _waiting.begin(), _waiting.end());
    return held;
}

void OperationQueue::cancel(const std::shared_ptr<Task>& task)
{
    task->cancel();
    std::lock_guard guard(_lock);
    auto before = _waiting.size();
    std::erase(_waiting, task);
    // No worker reaches its own idle check on behalf of a removed task, so waiters are woken here.
    if (_waiting.size() != before && _waiting.empty() && _running.empty())
        _idle.notify_all();
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock guard(_lock);
    _idle.wait(guard, [this] { return _waiting.empty() && _running.empty(); });
}

void OperationQueue::work()
{
    for (;;) {
        std::shared_ptr<Task> task;
        {
            std::unique_lock guard(_lock);
            _wake.wait(guard, [this] { return _stopping || !_waiting.empty(); });
            if (_stopping)
                return;
            // Both lists change under one lock, so operations() never misses a task that is
            // between them.
            task = std::move(_waiting.front());
            _waiting.pop_front();
            _running.push_back(task);
        }
        _run(task);
        {
            std::lock_guard guard(_lock);
            std::erase(_running, task);
        }
        _finished(task);
        {
            std::lock_guard guard(_lock);
            // Tested after the finished callback, since that may have added another task.
            if (_waiting.empty() && _running.empty())
                _idle.notify_all();
        }
    }
}

} // namespace veltrane
