#pragma once

namespace veltrane {

// The notification subsystem's task types: the list (kept as the loader's notificationArray and
// as the offline cache it takes up again at launch) and a notification's detail.
class NotificationTasks {
public:
    static void install();
};

} // namespace veltrane
