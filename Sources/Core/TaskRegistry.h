#pragma once

#include "Core/Result.h"
#include "Core/TaskType.h"

#include <functional>
#include <vector>

namespace veltrane {

class DataLoader;

// The work behind each task type. Every subsystem installs all its types in one registration, each
// with what it keeps of an answer; a loader looks the work up when a task runs. A type nobody
// installed does no work and gives nothing. Process-wide; safe from any thread.
class TaskRegistry {
public:
    // Worker side: the loader that runs the task and the task's parameters (empty when it has
    // none) give the result. The work also keeps what it must of a fresh answer: an offline cache,
    // the loader's copy.
    using Work = std::function<Result(DataLoader& loader, const PlistDictionary& params)>;
    // Takes up into `loader` what the work kept on an earlier run.
    using Restore = std::function<void(DataLoader& loader)>;

    struct Entry {
        int type;
        Work work;
        Restore restore = nullptr;
    };

    // Installs each entry, replacing what its type had.
    static void install(std::vector<Entry> entries);
    // The work of `type`; empty when none is installed.
    static Work workFor(int type);
    // The restores of every type that has one, in type order.
    static std::vector<Restore> restores();
};

} // namespace veltrane
