#include "Notifications/NotificationTasks.h"

#include "Core/DataLoader.h"
#include "Core/FeedCache.h"
#include "Core/TaskHelper.h"
#include "Core/TaskRegistry.h"

namespace veltrane {

namespace {

    Result notificationList(DataLoader& loader, const PlistDictionary&)
    {
        auto result = TaskHelper::getNotificationList();
        if (const auto* items = result.array()) {
            FeedCache::notifications().write(*result.plist());
            loader.keepNotificationArray(*items, DataLoader::Keep::Replace);
        }
        return result;
    }

    void restoreNotificationList(DataLoader& loader)
    {
        if (auto cached = FeedCache::notifications().read())
            loader.keepNotificationArray(cached->array(), DataLoader::Keep::IfNone);
    }

} // namespace

void NotificationTasks::install()
{
    TaskRegistry::install({
        { TaskTypeNotificationList, notificationList, restoreNotificationList },
        { TaskTypeNotificationDetail,
            [](DataLoader&, const PlistDictionary& params) {
                return TaskHelper::getNotificationDetail(params.textAt("NotificationId"));
            } },
    });
}

} // namespace veltrane
