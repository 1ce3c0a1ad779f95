#pragma once

#include "Core/Task.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace veltrane {

// A FIFO queue of tasks with at most `maximumRunning` running at once on worker threads. A task is
// held while it waits or runs; a cancelled waiting task leaves at once without running.
class OperationQueue {
public:
    using Step = std::function<void(const std::shared_ptr<Task>&)>;

    // `run` does a task's work on a worker; `finished` follows once the task has left the queue,
    // so a finish callback that asks for the same type again is not refused by its own task.
    OperationQueue(std::size_t maximumRunning, Step run, Step finished);
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void add(std::shared_ptr<Task> task);
    // The tasks held now, waiting ones and running ones.
    std::vector<std::shared_ptr<Task>> operations() const;
    void cancel(const std::shared_ptr<Task>& task);
    // Blocks until nothing waits or runs (tests and the command line).
    void waitUntilAllOperationsAreFinished();

private:
    void work();

    Step _run;
    Step _finished;
    mutable std::mutex _lock;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::shared_ptr<Task>> _waiting;
    std::vector<std::shared_ptr<Task>> _running;
    std::vector<std::thread> _threads;
    bool _stopping = false;
};

} // namespace veltrane
