#include "Core/TaskHelper.h"

#include "Core/DataLoader.h"
#include "Platform/HttpClient.h"
#include "Platform/Sandbox.h"

#include <atomic>
#include <map>
#include <mutex>

namespace veltrane {

namespace {

std::atomic<double> timeoutSeconds{30.0};

std::mutex worksLock;
std::map<int, TaskHelper::Work>& installedWorks()
{
    static std::map<int, TaskHelper::Work> works;
    return works;
}

// One configuration file: fetched, and written only when the answer is a dictionary.
Result downloadConfigFile(const std::string& url, const char* fileName)
{
    auto result = TaskHelper::fetchPropertyList(url, TaskHelper::Root::Dictionary);
    if (result.plist())
        result.plist()->writeFile(Sandbox::documentsDirectory() / fileName);
    return result;
}

} // namespace

double TaskHelper::requestTimeoutSeconds() { return timeoutSeconds.load(); }
void TaskHelper::setRequestTimeoutSeconds(double seconds) { timeoutSeconds.store(seconds); }

Result TaskHelper::fetchPropertyList(const std::optional<std::string>& url, Root expected)
{
    if (!url)
        return Error::system(noServerMessage);
    auto answer = HttpClient::get(*url, requestTimeoutSeconds());
    if (!answer.succeeded())
        return *answer.error;
    auto parsed = PlistValue::parse(answer.response->body);
    if (!parsed)
        return Result();
    bool expectedKind = expected == Root::Array ? parsed->isArray() : parsed->isDictionary();
    return expectedKind ? Result::fromPlist(std::move(parsed)) : Result();
}

Result TaskHelper::loadZefaNewsItem(int start, int count)
{
    return fetchPropertyList(DataLoader::getNewsListUrl(start, count), Root::Array);
}

Result TaskHelper::loadZefaNewsDetail(const std::string& newsId)
{
    return fetchPropertyList(DataLoader::getNewsDetailUrl(newsId), Root::Dictionary);
}

Result TaskHelper::getNotificationList() { return fetchPropertyList(DataLoader::getNotificationListUrl(), Root::Array); }

Result TaskHelper::getNotificationDetail(const std::string& notificationId)
{
    return fetchPropertyList(DataLoader::getNotificationDetailUrl(notificationId), Root::Dictionary);
}

Result TaskHelper::getAppList() { return fetchPropertyList(DataLoader::getAppListUrl(), Root::Dictionary); }

Result TaskHelper::getConfigFiles()
{
    auto company = downloadConfigFile(DataLoader::getCompanyConfigUrl(), companyInfoFileName);
    auto enrollment = downloadConfigFile(DataLoader::getOTAFileUrl(), otaInfoFileName);
    if (enrollment.isError())
        return enrollment;
    if (company.isError())
        return company;
    return Result();
}

void TaskHelper::installWork(int type, Work work)
{
    std::lock_guard guard(worksLock);
    installedWorks()[type] = std::move(work);
}

Result TaskHelper::runWork(int type, const std::optional<PlistDictionary>& params)
{
    Work work;
    {
        std::lock_guard guard(worksLock);
        auto found = installedWorks().find(type);
        if (found != installedWorks().end())
            work = found->second;
    }
    return work ? work(params) : Result();
}

} // namespace veltrane
