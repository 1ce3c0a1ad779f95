#include "Notifications/NotificationFeed.h"

#include "Notifications/NotificationReadState.h"

namespace veltrane {

int NotificationFeed::unreadCount(const PlistArray* list)
{
    if (!list)
        return 0;
    int unread = 0;
    for (const auto& entry : *list) {
        const PlistValue* id = entry.get("id");
        // An entry without an id cannot have been opened; it counts as unread.
        if (!id || !NotificationReadState::hasReadNotification(*id))
            ++unread;
    }
    return unread;
}

int NotificationFeed::unreadCount(const DataLoader& loader)
{
    auto list = loader.notificationArray();
    return unreadCount(list.get());
}

std::string NotificationFeed::badgeText(int unreadCount)
{
    return unreadCount > 0 ? std::to_string(unreadCount) : std::string();
}

NotificationCenter::Token NotificationFeed::observeChanges(std::function<void()> recount)
{
    return NotificationCenter::defaultCenter().addObserver(
        DataLoader::notificationListNotification, [recount = std::move(recount)](const Notification&) { recount(); });
}

void NotificationFeed::postChange()
{
    NotificationCenter::defaultCenter().post(DataLoader::notificationListNotification);
}

} // namespace veltrane
