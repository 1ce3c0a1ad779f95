/*
 * Queues typed tasks, runs each with the work that TaskRegistry gives for its type, and brings the
 * outcome back to the main run loop. A request method adds a Task; runTask stores what workFor
 * returns in it, and finishTask posts the notification and the delegate call. Delegates are weak,
 * so a screen that has gone gets no call. Work functions receive the loader itself and can leave
 * the latest list or catalogue in values guarded by _sharedValuesLock.
 */
#include "Core/DataLoader.h"

#include "Core/TaskRegistry.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace veltrane {

namespace {

    // The list sits inside a function so that it exists even when another file's static
    // initialiser installs a step; the mutex itself needs no run-time initialisation.
    std::mutex creationStepsLock;
    std::vector<std::function<void()>>& creationSteps()
    {
        static std::vector<std::function<void()>> steps;
        return steps;
    }

} // namespace

namespace {
    // Lets waitForSharedLoaderIdle see whether a loader exists without making one, which calling
    // loader() would do.
    std::atomic<DataLoader*> sharedLoader { nullptr };
    std::atomic<DataLoader::Startup> sharedStartup { DataLoader::Startup::QueueTrafficTask };
} // namespace

void DataLoader::setSharedStartup(Startup startup)
{
    // Read once, when the shared loader is made; a later call does not change that loader.
    sharedStartup.store(startup);
}

void DataLoader::waitForSharedLoaderIdle()
{
    if (auto* shared = sharedLoader.load())
        shared->waitUntilIdle();
}

DataLoader& DataLoader::loader()
{
    static DataLoader* shared = [] {
        auto* made = new DataLoader(sharedStartup.load());
        // Cached feeds come back before the steps run, so a step's code already finds them in the
        // loader.
        made->restoreCachedFeeds();
        std::vector<std::function<void()>> steps;
        {
            std::lock_guard guard(creationStepsLock);
            // Copied so that the steps run without the lock; a step that installs another would
            // otherwise deadlock. Steps added after this copy are not run.
            steps = creationSteps();
        }
        for (const auto& step : steps)
            step();
        sharedLoader.store(made);
        return made;
    }();
    return *shared;
}

void DataLoader::installCreationStep(std::function<void()> step)
{
    std::lock_guard guard(creationStepsLock);
    creationSteps().push_back(std::move(step));
}

DataLoader::DataLoader(Startup startup)
    : _queue(std::make_unique<OperationQueue>(
        maximumRunningTasks, [this](const std::shared_ptr<Task>& task) { runTask(task); },
        [this](const std::shared_ptr<Task>& task) { finishTask(task); }))
{
    // The queue already exists here, which add() needs, because the initialiser list built it.
    if (startup == Startup::QueueTrafficTask)
        detectAndPostFlowData({});
}

DataLoader::~DataLoader()
{
    // The queue's callbacks hold a raw this, so it is destroyed first, while the lock and the kept
    // values are still alive.
    _queue.reset();
}

void DataLoader::restoreCachedFeeds()
{
    for (const auto& restore : TaskRegistry::restores())
        restore(*this);
}

void DataLoader::add(int type, std::optional<PlistDictionary> params, Delegate delegate)
{
    _queue->add(std::make_shared<Task>(type, std::move(params), std::move(delegate)));
}

bool DataLoader::holdsTaskOfType(int type) const
{
    // Callers test this and then add in a second step, so avoiding duplicates relies on requests
    // coming from one thread.
    auto held = _queue->operations();
    return std::any_of(held.begin(), held.end(), [type](const auto& task) { return task->type() == type; });
}

void DataLoader::waitUntilIdle()
{
    _queue->waitUntilAllOperationsAreFinished();
}

void DataLoader::startTaskForResult(int type, std::optional<PlistDictionary> params, Delegate delegate)
{
    add(type, std::move(params), std::move(delegate));
}

void DataLoader::getConfigFiles(Delegate delegate)
{
    // A request made while such a task is held is dropped along with its delegate, which is not
    // attached to the held task. The other guarded requests below work the same way.
    if (!holdsTaskOfType(TaskTypeConfigFiles))
        add(TaskTypeConfigFiles, std::nullopt, std::move(delegate));
}

void DataLoader::getNewsList(Delegate delegate, int start, int count)
{
    if (holdsTaskOfType(TaskTypeNewsList))
        return;
    PlistDictionary params;
    params.set("Start", start);
    params.set("Count", count);
    add(TaskTypeNewsList, std::move(params), std::move(delegate));
}

void DataLoader::getNewsDetail(Delegate delegate, const PlistValue& newsId)
{
    // Not limited to one at a time, since two requests may ask for different ids.
    add(TaskTypeNewsDetail, PlistDictionary { { "NewsId", newsId } }, std::move(delegate));
}

void DataLoader::getNotificationList(Delegate delegate)
{
    if (!holdsTaskOfType(TaskTypeNotificationList))
        add(TaskTypeNotificationList, std::nullopt, std::move(delegate));
}

void DataLoader::getNotificationDetails(Delegate delegate, const PlistValue& notificationId)
{
    add(TaskTypeNotificationDetail, PlistDictionary { { "NotificationId", notificationId } }, std::move(delegate));
}

void DataLoader::getAppList(Delegate delegate)
{
    add(TaskTypeAppList, std::nullopt, std::move(delegate));
}
void DataLoader::backupPersonalContacts(Delegate delegate)
{
    add(TaskTypeBackupContacts, std::nullopt, std::move(delegate));
}
void DataLoader::restorePersonalContacts(Delegate delegate)
{
    add(TaskTypeRestoreContacts, std::nullopt, std::move(delegate));
}

void DataLoader::detectAndPostFlowData(Delegate delegate)
{
    if (!holdsTaskOfType(TaskTypeFlowData))
        add(TaskTypeFlowData, std::nullopt, std::move(delegate));
}

void DataLoader::detectAndPostDeviceInfo(Delegate delegate)
{
    if (!holdsTaskOfType(TaskTypeDeviceInfo))
        add(TaskTypeDeviceInfo, std::nullopt, std::move(delegate));
}

void DataLoader::getLocalAndServerContactsCount(Delegate delegate)
{
    // A count is also skipped while a backup or restore is held, not just while another count is.
    if (holdsTaskOfType(TaskTypeContactsCount) || holdsTaskOfType(TaskTypeBackupContacts)
        || holdsTaskOfType(TaskTypeRestoreContacts))
        return;
    add(TaskTypeContactsCount, std::nullopt, std::move(delegate));
}

void DataLoader::getCompanyContacts(Delegate)
{
}

void DataLoader::closeTaskWithType(int type)
{
    for (const auto& task : _queue->operations())
        if (task->type() == type)
            _queue->cancel(task);
}

std::shared_ptr<const PlistArray> DataLoader::notificationArray() const
{
    std::lock_guard guard(_sharedValuesLock);
    return _notificationArray;
}

std::shared_ptr<const PlistDictionary> DataLoader::appsDictionary() const
{
    std::lock_guard guard(_sharedValuesLock);
    return _appsDictionary;
}

void DataLoader::keepNotificationArray(PlistArray list, Keep keep)
{
    auto replacement = std::make_shared<const PlistArray>(std::move(list));
    std::lock_guard guard(_sharedValuesLock);
    // IfNone tests the pointer, not the contents, so an empty list counts as an answer and a
    // restored cache does not replace it.
    if (keep == Keep::Replace || !_notificationArray)
        _notificationArray = std::move(replacement);
}

void DataLoader::keepAppsDictionary(PlistDictionary catalogue, Keep keep)
{
    auto replacement = std::make_shared<const PlistDictionary>(std::move(catalogue));
    std::lock_guard guard(_sharedValuesLock);
    if (keep == Keep::Replace || !_appsDictionary)
        _appsDictionary = std::move(replacement);
}

void DataLoader::runTask(const std::shared_ptr<Task>& task)
{
    // Posted before the cancel check, so a delegate may hear of a start that no finish follows.
    RunLoop::main().post([task] {
        if (auto delegate = task->delegate())
            delegate->taskStarted(task->type());
    });
    if (task->isCancelled())
        return;
    task->setResult(workFor(*task));
}

void DataLoader::finishTask(const std::shared_ptr<Task>& task)
{
    if (!task->workRan())
        return; // cancelled before its work ran: it leaves without a finish
    // The closure shares ownership of the task, keeping its result alive until the main run loop
    // gets to it.
    RunLoop::main().post([task] {
        // Sent whether or not a delegate remains, and ahead of its call, so observers hear first.
        if (task->type() == TaskTypeNotificationList)
            NotificationCenter::defaultCenter().post(notificationListNotification);
        if (auto delegate = task->delegate())
            delegate->taskFinished(task->type(), task->result());
    });
}

Result DataLoader::workFor(const Task& task)
{
    static const PlistDictionary noParams;
    auto work = TaskRegistry::workFor(task.type());
    // A type with no registered work yields a default Result, and work always gets a dictionary,
    // empty when the task has no parameters.
    return work ? work(*this, task.params() ? *task.params() : noParams) : Result();
}

} // namespace veltrane
