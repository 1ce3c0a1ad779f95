#pragma once

#include "Core/Result.h"
#include "Core/TaskDelegate.h"

#include <atomic>
#include <memory>
#include <optional>

namespace veltrane {

// One unit of work of the loader's queue. The task does not own its delegate; cancelling clears
// the delegate so that no further callback reaches anyone.
class Task {
public:
    Task(int type, std::optional<PlistDictionary> params, std::weak_ptr<TaskDelegate> delegate)
        : _type(type)
        , _params(std::move(params))
        , _delegate(std::move(delegate))
    {
    }

    int type() const { return _type; }
    const std::optional<PlistDictionary>& params() const { return _params; }
    // Main thread only.
    std::shared_ptr<TaskDelegate> delegate() const { return _delegate.lock(); }
    // Worker side: the work ran and produced `result`.
    void setResult(Result result)
    {
        _result = std::move(result);
        _workRan.store(true);
    }
    bool workRan() const { return _workRan.load(); }
    const Result& result() const { return _result; }

    // Main thread: clears the delegate first, then marks the task cancelled.
    void cancel()
    {
        _delegate.reset();
        _cancelled.store(true);
    }
    bool isCancelled() const { return _cancelled.load(); }

private:
    int _type;
    std::optional<PlistDictionary> _params;
    std::weak_ptr<TaskDelegate> _delegate;
    Result _result;
    std::atomic<bool> _cancelled { false };
    std::atomic<bool> _workRan { false };
};

} // namespace veltrane
