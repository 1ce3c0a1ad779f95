/*
 * Maps each task type to its work and optional restore under one lock. Lookups hand out copies, so
 * callers run them after the lock is released and may use the registry again from inside.
 */
#include "Core/TaskRegistry.h"

#include <map>
#include <mutex>

namespace veltrane {

namespace {

    std::mutex entriesLock;
    std::map<int, TaskRegistry::Entry>& installedEntries()
    {
        // Built on first use, so it is ready even for an install made during static
        // initialisation.
        static std::map<int, TaskRegistry::Entry> entries;
        return entries;
    }

} // namespace

void TaskRegistry::install(std::vector<Entry> entries)
{
    std::lock_guard guard(entriesLock);
    for (auto& entry : entries)
        installedEntries().insert_or_assign(entry.type, std::move(entry));
}

TaskRegistry::Work TaskRegistry::workFor(int type)
{
    std::lock_guard guard(entriesLock);
    auto found = installedEntries().find(type);
    return found != installedEntries().end() ? found->second.work : Work();
}

std::vector<TaskRegistry::Restore> TaskRegistry::restores()
{
    std::lock_guard guard(entriesLock);
    std::vector<Restore> found;
    for (const auto& [type, entry] : installedEntries())
        if (entry.restore)
            found.push_back(entry.restore);
    return found;
}

} // namespace veltrane
