#pragma once

#include "Core/Result.h"

namespace veltrane {

// Implemented by everything that asks the loader for work. Both calls arrive on the main thread,
// the start before the finish.
class TaskDelegate {
public:
    virtual ~TaskDelegate() = default;
    virtual void taskStarted(int type) = 0;
    virtual void taskFinished(int type, const Result& result) = 0;
};

} // namespace veltrane
