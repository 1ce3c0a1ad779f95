#pragma once

#include "Core/OperationQueue.h"
#include "Core/TaskDelegate.h"
#include "Core/TaskType.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace veltrane {

// The shared loader: the addresses of the management server's endpoints, and the task queue
// through which every exchange with it runs. Request operations are called on the main thread.
class DataLoader {
public:
    enum class Startup { QueueTrafficTask, Quiet };

    // The shared instance, made on the first call (on the main thread): builds the queue, queues a
    // traffic task with no delegate, and runs the creation steps installed by the engines.
    static DataLoader& loader();
    // How the shared loader starts, set before its first use: the command line runs the traffic pass
    // only when asked to, so that a command that reads writes nothing.
    static void setSharedStartup(Startup startup);
    // Waits until the shared loader, if it was ever made, holds no task (programs call it before
    // they exit, so that no worker runs while the process tears down).
    static void waitForSharedLoaderIdle();
    // A private loader for tests.
    explicit DataLoader(Startup startup);
    ~DataLoader();

    // Steps run when the shared loader is made (the contact engine's shared instance, for one).
    static void installCreationStep(std::function<void()> step);

    // Endpoint builders. Nothing when there is no ServerUrl (but the two configuration builders
    // and the enrollment page, which are always built).
    static std::string getCompanyConfigUrl();
    static std::string getOTAFileUrl();
    static std::string getEnrollOTAUrl(const std::string& host, const std::string& port, const std::string& code);
    static std::optional<std::string> getDeviceInfoPostUrl();
    static std::optional<std::string> getNewsListUrl(int start, int count);
    static std::optional<std::string> getNewsDetailUrl(const std::string& newsId);
    static std::optional<std::string> getNotificationListUrl();
    static std::optional<std::string> getNotificationDetailUrl(const std::string& notificationId);
    static std::optional<std::string> getAppListUrl();
    static std::optional<std::string> getSurveyUrl(const std::string& surveyId);
    static std::optional<std::string> getFlowDataPostUrl();
    static std::optional<std::string> getContactsVersionsUrl();
    static std::optional<std::string> getContactLatestVersionInfoUrl();
    static std::optional<std::string> getContactsDetailsUrl(const std::string& version);
    static std::optional<std::string> getContactsChangeIdUrl();
    // The company directory: the whole list, or a search by name (percent-encoded).
    static std::optional<std::string> getCompanyDirectoryUrl();
    static std::optional<std::string> getCompanyDirectorySearchUrl(const std::string& name);

    using Delegate = std::weak_ptr<TaskDelegate>;

    void startTaskForResult(int type, std::optional<PlistDictionary> params, Delegate delegate);
    void getConfigFiles(Delegate delegate);
    void getNewsList(Delegate delegate, int start, int count);
    void getNewsDetail(Delegate delegate, const PlistValue& newsId);
    void getNotificationList(Delegate delegate);
    void getNotificationDetails(Delegate delegate, const PlistValue& notificationId);
    void getAppList(Delegate delegate);
    void backupPersonalContacts(Delegate delegate);
    void restorePersonalContacts(Delegate delegate);
    void detectAndPostFlowData(Delegate delegate);
    void detectAndPostDeviceInfo(Delegate delegate);
    void getLocalAndServerContactsCount(Delegate delegate);
    void getCompanyContacts(Delegate delegate);
    void closeTaskWithType(int type);

    // Takes up what the task types' work kept in Library/Caches/ on an earlier run (the notification
    // list and the catalogue last received, where none has arrived yet), so that a handset on a dead
    // network still shows them. The shared loader does it when it is made.
    void restoreCachedFeeds();

    // The last notification list and catalogue; replaced whole by their tasks. Readers keep their
    // own copy, so a replacement never pulls a value from under them.
    std::shared_ptr<const PlistArray> notificationArray() const;
    std::shared_ptr<const PlistDictionary> appsDictionary() const;
    // Their tasks' work keeps a fresh answer (Replace); a restored cache fills only a value that no
    // answer has set yet (IfNone). Any thread.
    enum class Keep { Replace, IfNone };
    void keepNotificationArray(PlistArray list, Keep keep);
    void keepAppsDictionary(PlistDictionary catalogue, Keep keep);

    // Tests and the command line: whether the queue holds a task of `type`, and waiting for it.
    bool holdsTaskOfType(int type) const;
    void waitUntilIdle();

    static constexpr std::size_t maximumRunningTasks = 10;
    static constexpr const char* notificationListNotification = "GetNotificationListNotification";

private:
    void add(int type, std::optional<PlistDictionary> params, Delegate delegate);
    void runTask(const std::shared_ptr<Task>& task);
    void finishTask(const std::shared_ptr<Task>& task);
    Result workFor(const Task& task);

    mutable std::mutex _sharedValuesLock;
    std::shared_ptr<const PlistArray> _notificationArray;
    std::shared_ptr<const PlistDictionary> _appsDictionary;
    std::unique_ptr<OperationQueue> _queue;
};

} // namespace veltrane
