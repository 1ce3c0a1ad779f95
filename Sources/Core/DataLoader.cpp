#include "Core/DataLoader.h"

#include "Core/FeedCache.h"
#include "Core/TaskHelper.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace veltrane {

namespace {

    std::mutex creationStepsLock;
    std::vector<std::function<void()>>& creationSteps()
    {
        static std::vector<std::function<void()>> steps;
        return steps;
    }

    int intParam(const PlistDictionary& params, const char* key)
    {
        const auto* value = params.find(key);
        return value && value->isInteger() ? static_cast<int>(value->integer().asSigned()) : 0;
    }

} // namespace

namespace {
    std::atomic<DataLoader*> sharedLoader { nullptr };
} // namespace

void DataLoader::waitForSharedLoaderIdle()
{
    if (auto* shared = sharedLoader.load())
        shared->waitUntilIdle();
}

DataLoader& DataLoader::loader()
{
    static DataLoader* shared = [] {
        auto* made = new DataLoader(Startup::QueueTrafficTask);
        made->restoreCachedFeeds();
        std::vector<std::function<void()>> steps;
        {
            std::lock_guard guard(creationStepsLock);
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
    if (startup == Startup::QueueTrafficTask)
        detectAndPostFlowData({});
}

DataLoader::~DataLoader()
{
    _queue.reset();
}

void DataLoader::restoreCachedFeeds()
{
    auto notices = FeedCache::notifications().read();
    auto catalogue = FeedCache::apps().read();
    std::lock_guard guard(_sharedValuesLock);
    if (notices && !_notificationArray)
        _notificationArray = std::make_shared<const PlistArray>(notices->array());
    if (catalogue && !_appsDictionary)
        _appsDictionary = std::make_shared<const PlistDictionary>(catalogue->dictionary());
}

void DataLoader::add(int type, std::optional<PlistDictionary> params, Delegate delegate)
{
    _queue->add(std::make_shared<Task>(type, std::move(params), std::move(delegate)));
}

bool DataLoader::holdsTaskOfType(int type) const
{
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

void DataLoader::runTask(const std::shared_ptr<Task>& task)
{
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
    RunLoop::main().post([task] {
        if (task->type() == TaskTypeNotificationList)
            NotificationCenter::defaultCenter().post(notificationListNotification);
        if (auto delegate = task->delegate())
            delegate->taskFinished(task->type(), task->result());
    });
}

Result DataLoader::workFor(const Task& task)
{
    static const PlistDictionary noParams;
    const PlistDictionary& params = task.params() ? *task.params() : noParams;
    switch (task.type()) {
    case TaskTypeConfigFiles:
        return TaskHelper::getConfigFiles();
    case TaskTypeNewsList: {
        int start = intParam(params, "Start");
        auto result = TaskHelper::loadZefaNewsItem(start, intParam(params, "Count"));
        // Only a first page is what the list shows after a refresh.
        if (start == 0 && result.isArray())
            FeedCache::news().write(*result.plist());
        return result;
    }
    case TaskTypeNewsDetail:
        return TaskHelper::loadZefaNewsDetail(params.textAt("NewsId"));
    case TaskTypeNotificationList: {
        auto result = TaskHelper::getNotificationList();
        if (const auto* items = result.array()) {
            FeedCache::notifications().write(*result.plist());
            auto replacement = std::make_shared<const PlistArray>(*items);
            std::lock_guard guard(_sharedValuesLock);
            _notificationArray = std::move(replacement);
        }
        return result;
    }
    case TaskTypeNotificationDetail:
        return TaskHelper::getNotificationDetail(params.textAt("NotificationId"));
    case TaskTypeAppList: {
        auto result = TaskHelper::getAppList();
        if (const auto* entries = result.dictionary()) {
            FeedCache::apps().write(*result.plist());
            auto replacement = std::make_shared<const PlistDictionary>(*entries);
            std::lock_guard guard(_sharedValuesLock);
            _appsDictionary = std::move(replacement);
        }
        return result;
    }
    case TaskTypeBackupContacts:
    case TaskTypeRestoreContacts:
    case TaskTypeFlowData:
    case TaskTypeDeviceInfo:
    case TaskTypeContactsCount:
        return TaskHelper::runWork(task.type(), task.params());
    default:
        return Result();
    }
}

} // namespace veltrane
