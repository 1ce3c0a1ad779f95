#pragma once

#include "Core/DataLoader.h"
#include "Platform/NotificationCenter.h"

#include <functional>

namespace veltrane {

// The notification feed as the bells see it: the loader's current list, the unread count derived
// from it and the read state, and the change notification that makes every bell recount.
// Main thread only.
class NotificationFeed {
public:
    // Entries of the list whose id is not in the read state; no list counts as empty. An id that
    // appears twice counts twice.
    static int unreadCount(const PlistArray* list);
    static int unreadCount(const DataLoader& loader);
    // The badge text: the count in decimal, or empty (badge hidden) for 0.
    static std::string badgeText(int unreadCount);

    // Calls `recount` on every "GetNotificationListNotification" for as long as the token lives.
    [[nodiscard]] static NotificationCenter::Token observeChanges(std::function<void()> recount);
    // What the list screen posts when it goes away after a notice was opened from it.
    static void postChange();
};

} // namespace veltrane
