#pragma once

#include "Core/DetailRequest.h"
#include "News/NewsItem.h"

#include <optional>
#include <string>

namespace veltrane {

// One notice's detail, owned by the detail screen: its id, the loaded notice and its survey.
// Main thread only.
class NotificationDetailModel {
public:
    enum class Outcome {
        Failed, // show errorMessage for 2 seconds; the screen stays empty
        Rendered, // newsItem() is ready; a survey button when hasSurvey()
    };
    struct Change {
        Outcome outcome = Outcome::Rendered;
        std::string errorMessage;
    };

    // Releasing the screen cancels every notification-detail task, so no answer reaches it.
    NotificationDetailModel(DataLoader& loader, PlistValue notificationId);

    // Asks for the notice with the screen as the task's delegate, and marks it read at once,
    // whatever the fetch will bring.
    void load(DataLoader::Delegate delegate);
    Change taskFinished(const Result& result);

    const PlistValue& notificationId() const { return _request.id(); }
    const std::optional<PlistDictionary>& detail() const { return _detail; }
    // Whether the last answer was a notice at all (not an error, not an unreadable body).
    bool isUsable() const { return _usable; }
    // Title, body, origin and date as a news item; no icon address.
    NewsItem newsItem() const;
    const std::optional<std::string>& surveyId() const { return _surveyId; }
    bool hasSurvey() const { return _surveyId && !_surveyId->empty(); }
    // The survey page's address; nothing without a survey or a server address.
    std::optional<std::string> surveyUrl() const;
    // Opens the survey page in the browser; false when there is nothing to open.
    bool openSurvey() const;

    static constexpr double errorOverlaySeconds = 2;
    static constexpr double newsItemFontSize = 14;

private:
    std::optional<std::string> field(const char* key) const;

    DetailRequest _request;
    std::optional<PlistDictionary> _detail;
    std::optional<std::string> _surveyId;
    bool _usable = false;
};

} // namespace veltrane
