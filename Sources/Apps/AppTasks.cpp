/*
 * Registers the catalogue's task type with two functions, one that fetches and one that restores
 * from the cache. A usable answer goes to both the cache and the loader.
 */
#include "Apps/AppTasks.h"

#include "Core/DataLoader.h"
#include "Core/FeedCache.h"
#include "Core/TaskHelper.h"
#include "Core/TaskRegistry.h"

namespace veltrane {

namespace {

    Result appCatalogue(DataLoader& loader, const PlistDictionary&)
    {
        auto result = TaskHelper::getAppList();
        // An answer that is no dictionary leaves cache and loader as they were.
        if (const auto* entries = result.dictionary()) {
            FeedCache::apps().write(*result.plist());
            loader.keepAppsDictionary(*entries, DataLoader::Keep::Replace);
        }
        return result;
    }

    void restoreAppCatalogue(DataLoader& loader)
    {
        // IfNone lets a catalogue the loader already holds win over the cached one.
        if (auto cached = FeedCache::apps().read())
            loader.keepAppsDictionary(cached->dictionary(), DataLoader::Keep::IfNone);
    }

} // namespace

void AppTasks::install()
{
    TaskRegistry::install({ { TaskTypeAppList, appCatalogue, restoreAppCatalogue } });
}

} // namespace veltrane
