#pragma once

namespace veltrane {

// The numbered kinds of work of the task queue.
enum TaskType : int {
    TaskTypeConfigFiles = 0,
    TaskTypeNewsList = 1,
    TaskTypeNewsDetail = 2,
    TaskTypeNotificationList = 3,
    TaskTypeNotificationDetail = 4,
    TaskTypeAppList = 5,
    TaskTypeBackupContacts = 6,
    TaskTypeRestoreContacts = 7,
    TaskTypeNone = 8,
    TaskTypeFlowData = 9,
    TaskTypeDeviceInfo = 10,
    TaskTypeContactsCount = 11,
};

} // namespace veltrane
