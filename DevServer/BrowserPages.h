#pragma once

#include "DevServer/Router.h"
#include "DevServer/ServerContext.h"

#include <optional>
#include <string>

namespace veltrane::devserver {

// Pages the handset opens in the browser (never parsed by the client): the over-the-air
// enrollment page and its profile on HTTPS, the survey form, the application install page, and
// on the APN listener the activation endpoint and the advert page.
class BrowserPages {
public:
    static void installEnrollment(Router& router, ServerContext& context);
    static void installSurvey(Router& router, ServerContext& context);
    static void installApplicationPages(Router& router, ServerContext& context);
    static void installApnPages(Router& router, ServerContext& context);

private:
    struct SurveyRequest {
        std::string udid;
        SurveyEntry survey;
    };
    // The survey named by `surveyuuid` for the device `udid`; answers the refusal otherwise.
    static std::optional<SurveyRequest> requireSurvey(
        ServerContext& context, const httplib::Request& request, httplib::Response& response);
    static void enrollmentPage(ServerContext& context, const httplib::Request& request, httplib::Response& response);
    static void enrollmentProfile(ServerContext& context, const httplib::Request& request, httplib::Response& response);
    static void surveyForm(ServerContext& context, const httplib::Request& request, httplib::Response& response);
    static void surveyAnswers(ServerContext& context, const httplib::Request& request, httplib::Response& response);
};

} // namespace veltrane::devserver
