#include "Core/TaskHelper.h"

#include "Core/DataLoader.h"
#include "Platform/HttpClient.h"
#include "Platform/Sandbox.h"

#include <atomic>
#include <map>
#include <mutex>

namespace veltrane {

namespace {

    std::atomic<double> timeoutSeconds { 30.0 };

    std::mutex worksLock;
    std::map<int, TaskHelper::Work>& installedWorks()
    {
        static std::map<int, TaskHelper::Work> works;
        return works;
    }

    // One configuration file: fetched, and written only when the answer is a dictionary. A server
    // that refuses the request itself (an activation code it does not know) answers with a client
    // error status; that is a failed download, not an answer to go on with.
    Result downloadConfigFile(const std::string& url, const char* fileName)
    {
        auto answer = HttpClient::get(url, TaskHelper::requestTimeoutSeconds());
        if (!answer.succeeded())
            return *answer.error;
        long status = answer.response->status;
        if (status >= 400 && status < 500)
            return Error::system(
                std::string(TaskHelper::codeRefusedMessage) + "（HTTP " + std::to_string(status) + "）");
        auto parsed = PlistValue::parse(answer.response->body);
        if (!parsed || !parsed->isDictionary())
            return Result();
        parsed->writeFile(Sandbox::documentsDirectory() / fileName);
        return Result::fromPlist(std::move(parsed));
    }

} // namespace

double TaskHelper::requestTimeoutSeconds()
{
    return timeoutSeconds.load();
}
void TaskHelper::setRequestTimeoutSeconds(double seconds)
{
    timeoutSeconds.store(seconds);
}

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

Result TaskHelper::getNotificationList()
{
    return fetchPropertyList(DataLoader::getNotificationListUrl(), Root::Array);
}

Result TaskHelper::getNotificationDetail(const std::string& notificationId)
{
    return fetchPropertyList(DataLoader::getNotificationDetailUrl(notificationId), Root::Dictionary);
}

Result TaskHelper::getAppList()
{
    return fetchPropertyList(DataLoader::getAppListUrl(), Root::Dictionary);
}

Result TaskHelper::getConfigFiles()
{
    auto company = downloadConfigFile(DataLoader::getCompanyConfigUrl(), companyInfoFileName);
    auto enrollment = downloadConfigFile(DataLoader::getOTAFileUrl(), otaInfoFileName);
    if (enrollment.isError())
        return enrollment;
    if (company.isError())
        return company;
    // The join goes on with whatever enrollment file there is; without a host in it the
    // enrollment page cannot be reached, so the download has failed after all.
    auto file = PlistValue::readFile(Sandbox::documentsDirectory() / otaInfoFileName);
    if (!hasUsableEnrollmentHost(file ? &*file : nullptr))
        return Error::system(noEnrollmentHostMessage);
    return Result();
}

bool TaskHelper::hasUsableEnrollmentHost(const PlistValue* enrollmentFile)
{
    const PlistValue* dmconfig = enrollmentFile ? enrollmentFile->get("dmconfig") : nullptr;
    const PlistValue* server = dmconfig ? dmconfig->get("dmserver") : nullptr;
    const PlistValue* address = server ? server->get("address") : nullptr;
    if (!address || !address->isString())
        return false;
    const std::string& host = address->string();
    // A host name or address; anything that would change the shape of an address is not one.
    return !host.empty() && host.find_first_of(" \t\r\n/?#@\\") == std::string::npos;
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
