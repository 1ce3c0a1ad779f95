// The addresses of the management server's endpoints (the builders of DataLoader).
#include "Core/DataLoader.h"

#include "Core/SettingsStore.h"
#include "Platform/DeviceIdentity.h"
#include "Platform/UrlEncoding.h"

namespace veltrane {

namespace {

    // Stands where a configuration builder meets a missing key; they are only called after a join.
    constexpr const char* missingValueText = "(null)";

    // Gives text in every case, so the configuration builders can return a plain string: with
    // neither key set, getCompanyConfigUrl yields "(null)/zefa/resource/sif?code=(null)&os=ios".
    std::string settingText(const char* key)
    {
        auto value = SettingsStore::shared().value(key);
        return value ? value->text() : missingValueText;
    }

    // Base address, then the device identifier, then what the caller appends.
    std::optional<std::string> withServer(const std::string& path, const std::string& suffix = {})
    {
        // The server setting alone decides between an address and nothing; callers such as
        // postDeviceToken take nothing to mean not joined.
        auto server = SettingsStore::shared().value(SettingsKey::ServerUrl);
        if (!server)
            return std::nullopt;
        // The parts are joined with no separator, so a path has to end in "udid=" and a suffix has
        // to bring its own "&".
        return server->text() + path + DeviceIdentity::uniqueIdentifier() + suffix;
    }

    // Ids that come from server answers are percent-encoded so that they stay one query value.
    std::string queryValue(const std::string& text)
    {
        return UrlEncoding::encodeQueryValue(text);
    }

} // namespace

std::string DataLoader::getCompanyConfigUrl()
{
    return settingText(SettingsKey::ServerUrl) + "/zefa/resource/sif?code=" + settingText(SettingsKey::CodeKey)
        + "&os=ios";
}

std::string DataLoader::getOTAFileUrl()
{
    return settingText(SettingsKey::ServerUrl) + "/zefa/resource/dmc?code=" + settingText(SettingsKey::CodeKey)
        + "&os=ios";
}

std::string DataLoader::getEnrollOTAUrl(const std::string& host, const std::string& port, const std::string& code)
{
    // Uses the arguments alone and reads no setting, so it works before a join. An empty port
    // leaves out the colon as well: "host" and "8443" give "host:8443", "host" and "" give "host".
    std::string authority = port.empty() ? host : host + ":" + port;
    return "https://" + authority + "/zefa/resource/ota/startEnroll?code=" + code + "&os=ios";
}

std::optional<std::string> DataLoader::getDeviceInfoPostUrl()
{
    return withServer("/zefa/resource/deviceinfo?os=ios&udid=");
}

std::optional<std::string> DataLoader::getNewsListUrl(int start, int count)
{
    // The count travels as "size": start 0 and count 20 append "&start=0&size=20".
    // getNewsDetailUrl uses the same path and differs only in its suffix.
    return withServer(
        "/zefa/resource/informationList?udid=", "&start=" + std::to_string(start) + "&size=" + std::to_string(count));
}

std::optional<std::string> DataLoader::getNewsDetailUrl(const std::string& newsId)
{
    return withServer("/zefa/resource/informationList?udid=", "&id=" + queryValue(newsId));
}

std::optional<std::string> DataLoader::getNotificationListUrl()
{
    // AppDelegate::postDeviceToken posts the push token to this same address, so a change here
    // moves both.
    return withServer("/zefa/resource/notificationSurvey?udid=");
}

std::optional<std::string> DataLoader::getNotificationDetailUrl(const std::string& notificationId)
{
    return withServer("/zefa/resource/notificationSurvey?udid=", "&id=" + queryValue(notificationId));
}

std::optional<std::string> DataLoader::getAppListUrl()
{
    return withServer("/zefa/resource/softwarelist?os=ios&udid=");
}

std::optional<std::string> DataLoader::getSurveyUrl(const std::string& surveyId)
{
    return withServer("/zefa/survey/fillsurvey.seam?udid=", "&surveyuuid=" + queryValue(surveyId));
}

std::optional<std::string> DataLoader::getFlowDataPostUrl()
{
    return withServer("/zefa/resource/traffic?os=ios&udid=");
}
std::optional<std::string> DataLoader::getContactsVersionsUrl()
{
    // The four address book builders share this base and are told apart by the suffix alone: none
    // here, then "&status", "&version=" and "&type=update".
    return withServer("/zefa/resource/addressbook?os=ios&udid=");
}

std::optional<std::string> DataLoader::getContactLatestVersionInfoUrl()
{
    // "status" is a bare key with no "=" or value.
    return withServer("/zefa/resource/addressbook?os=ios&udid=", "&status");
}

std::optional<std::string> DataLoader::getContactsDetailsUrl(const std::string& version)
{
    return withServer("/zefa/resource/addressbook?os=ios&udid=", "&version=" + queryValue(version));
}

std::optional<std::string> DataLoader::getContactsChangeIdUrl()
{
    return withServer("/zefa/resource/addressbook?os=ios&udid=", "&type=update");
}

std::optional<std::string> DataLoader::getCompanyDirectoryUrl()
{
    // Asks for one fixed window, starting at 0 with a size of 6000; this builder has no way to ask
    // for a later one.
    return withServer("/zefa/resource/addressBookList?udid=", "&start=0&size=6000");
}

std::optional<std::string> DataLoader::getCompanyDirectorySearchUrl(const std::string& name)
{
    // Sends no start or size, unlike the whole list; the name is encoded so that an "&" typed in a
    // search cannot begin another parameter.
    return withServer("/zefa/resource/addressBookList?udid=", "&name=" + queryValue(name));
}

} // namespace veltrane
