#pragma once

#include "Platform/PlistValue.h"

#include <mutex>

namespace veltrane {

// Which notices the user has opened: the ids in the order they were opened, each once, kept in
// "ReadStatus.plist" in the caches directory. Loaded at first use and kept for the process's life.
// Ids compare as property-list values, so the text "7" and the number 7 are different notices.
class NotificationReadState {
public:
    static bool hasReadNotification(const PlistValue& notificationId);
    // Adds the id and writes the file, unless the id is there already. A failed write is not
    // reported; the state in memory stays right for the rest of the process.
    static void setReadNotification(const PlistValue& notificationId);
    // Adds every id not read yet, in the order given, and writes the file once: the same file as
    // opening each notice in turn would leave.
    static void setReadNotifications(const PlistArray& notificationIds);
    static PlistArray readIds();

    // Forgets the state in memory so the next use loads the file again (tests, a change of home).
    static void resetForTesting();

    static constexpr const char* fileName = "ReadStatus.plist";
};

} // namespace veltrane
