#include "Core/TaskHelper.h"

#include "Core/DataLoader.h"
#include "Core/ServerExchange.h"
#include "Platform/HttpClient.h"
#include "Platform/Log.h"
#include "Platform/Sandbox.h"

#include <atomic>

namespace veltrane {

namespace {

    std::atomic<double> timeoutSeconds { 30.0 };

    // One configuration file's answer: a transport failure, or the status and the dictionary the
    // body holds (if it holds one). The status alone decides nothing.
    struct ConfigAnswer {
        std::optional<Error> failure;
        long status = 0;
        std::optional<PlistValue> dictionary;
    };

    ConfigAnswer fetchConfigFile(const std::string& url)
    {
        auto answer = HttpClient::get(url, TaskHelper::requestTimeoutSeconds());
        if (!answer.succeeded())
            return { *answer.error, 0, std::nullopt };
        ConfigAnswer config { std::nullopt, answer.response->status, PlistValue::parse(answer.response->body) };
        if (config.dictionary && !config.dictionary->isDictionary())
            config.dictionary.reset();
        return config;
    }

    void store(const PlistValue& file, const char* fileName)
    {
        if (!file.writeFile(Sandbox::documentsDirectory() / fileName))
            Log::warning(std::string("join: ") + fileName + " could not be written");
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
    // The company file is stored only; its failure alone does not end a join.
    auto company = fetchConfigFile(DataLoader::getCompanyConfigUrl());
    if (company.dictionary)
        store(*company.dictionary, companyInfoFileName);
    else
        Log::warning("join: no company file ("
            + (company.failure ? company.failure->description : "HTTP " + std::to_string(company.status))
            + "); the join goes on");

    auto enrollment = fetchConfigFile(DataLoader::getOTAFileUrl());
    if (enrollment.failure)
        return *enrollment.failure;
    bool usable = enrollment.dictionary && hasUsableEnrollmentHost(&*enrollment.dictionary);
    bool success = ServerExchange::isSuccessStatus(enrollment.status);
    if (enrollment.dictionary && (usable || success))
        store(*enrollment.dictionary, otaInfoFileName);
    if (usable)
        return Result();
    // No enrolment address in a refusal: the server does not know the code.
    if (!success)
        return Error::system(std::string(codeRefusedMessage) + "（HTTP " + std::to_string(enrollment.status) + "）");
    // A success without one: the join goes on with whatever enrollment file there is; without a
    // host in it the enrollment page cannot be reached, so the download has failed after all.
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

bool TaskHelper::isRefusedJoin(const Error& error)
{
    if (!error.domain.empty())
        return false;
    return error.description.starts_with(codeRefusedMessage) || error.description == noEnrollmentHostMessage;
}

} // namespace veltrane
