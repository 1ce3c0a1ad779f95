#include "Notifications/NotificationDetailModel.h"

#include "Notifications/NotificationReadState.h"
#include "Platform/UrlOpener.h"

namespace veltrane {

NotificationDetailModel::NotificationDetailModel(DataLoader& loader, PlistValue notificationId)
    : _request(loader, TaskTypeNotificationDetail, std::move(notificationId))
{
}

void NotificationDetailModel::load(DataLoader::Delegate delegate)
{
    _request.loader().getNotificationDetails(std::move(delegate), _request.id());
    NotificationReadState::setReadNotification(_request.id());
}

NotificationDetailModel::Change NotificationDetailModel::taskFinished(const Result& result)
{
    if (const auto* error = result.error())
        return { Outcome::Failed, error->description };
    // An answer that is not a dictionary renders a notice of empty fields, without a survey.
    const auto* detail = result.dictionary();
    _usable = detail != nullptr;
    _detail = detail ? *detail : PlistDictionary {};
    _surveyId = field("surveyid");
    return { Outcome::Rendered, {} };
}

std::optional<std::string> NotificationDetailModel::field(const char* key) const
{
    const PlistValue* value = _detail ? _detail->find(key) : nullptr;
    if (!value)
        return std::nullopt;
    return value->text();
}

NewsItem NotificationDetailModel::newsItem() const
{
    NewsItem item;
    item.title = field("title");
    item.description = field("body");
    item.source = field("origin");
    item.pubDate = field("date");
    return item;
}

std::optional<std::string> NotificationDetailModel::surveyUrl() const
{
    if (!hasSurvey())
        return std::nullopt;
    return DataLoader::getSurveyUrl(*_surveyId);
}

bool NotificationDetailModel::openSurvey() const
{
    auto url = surveyUrl();
    return url && UrlOpener::shared()->open(*url);
}

} // namespace veltrane
