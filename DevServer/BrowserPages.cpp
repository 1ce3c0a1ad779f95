/*
 * Builds the pages a handset shows in its browser: enrollment, surveys, an application page and
 * the APN pages. Each install method registers one group of routes, so a listener can be given
 * just the groups it serves. The HTML handlers assemble a body from escaped values and pass it to
 * a common page frame. The survey form and the handler of its answers depend on each other: both
 * number the questions in the same order and apply the same rule for telling a choice from free
 * text.
 */
#include "DevServer/BrowserPages.h"

#include "DevServer/InputChecks.h"
#include "Platform/UrlEncoding.h"

#include <algorithm>

namespace veltrane::devserver {

namespace {

    // The limit for one answer, in bytes of UTF-8, not characters.
    constexpr size_t kMaximumAnswerBytes = 2000;

    // The title is escaped here but the body is inserted as markup, so callers must escape each
    // outside value they put into it.
    std::string page(const std::string& title, const std::string& body)
    {
        return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>"
            + Router::escapeHtml(title)
            + "</title>"
              "<style>body{font-family:sans-serif;margin:1.5em;color:#223}h1{font-size:1.3em;color:#47659d}"
              ".code{font-family:monospace;font-size:1.2em;background:#eef;padding:.3em .6em}"
              "a.button,button{display:inline-block;background:#89ce15;color:#fff;padding:.6em 1.2em;border:0;"
              "border-radius:3px;text-decoration:none;font-size:1em}fieldset{border:1px solid #ccd;margin:1em "
              "0}</style>"
              "</head><body>"
            + body + "</body></html>\n";
    }

    // The first element is the question's text and the rest are its choices, so the list must not
    // be empty. {"Rating", "Good", "Bad"} at index 2 gives two radio buttons, both named "q2",
    // which lets the browser allow one of them at a time.
    std::string surveyQuestionHtml(const std::vector<std::string>& question, size_t index)
    {
        std::string field = "q" + std::to_string(index);
        std::string html = "<fieldset><legend>" + Router::escapeHtml(question[0]) + "</legend>";
        // A question with no choices takes free text.
        if (question.size() == 1)
            return html + "<textarea name=\"" + field + "\" rows=\"3\" cols=\"30\"></textarea></fieldset>";
        for (size_t choice = 1; choice < question.size(); ++choice)
            html += "<label><input type=\"radio\" name=\"" + field + "\" value=\""
                + Router::escapeHtml(question[choice]) + "\"> " + Router::escapeHtml(question[choice]) + "</label><br>";
        return html + "</fieldset>";
    }

} // namespace

void BrowserPages::installEnrollment(Router& router, ServerContext& context)
{
    router.get("/zefa/resource/ota/startEnroll", Router::bound(context, &BrowserPages::enrollmentPage));
    router.get("/zefa/resource/ota/profile", Router::bound(context, &BrowserPages::enrollmentProfile));
}

void BrowserPages::enrollmentPage(ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    const auto* code = Router::requireParameter(request, response, "code");
    if (!code)
        return;
    // An unknown code gets a readable page with status 404, since a person is looking at the
    // answer in a browser.
    auto company = context.store.companyForCode(*code);
    if (!company)
        return Router::answerHtml(
            response, page("设备注册", "<h1>设备注册</h1><p>激活码无效，请联系管理员。</p>"), 404);
    // The code is encoded for two places in turn: here for the query string, then the whole
    // address is escaped for the href attribute.
    std::string profileAddress = "/zefa/resource/ota/profile?code=" + UrlEncoding::encodeQueryValue(*code);
    Router::answerHtml(response,
        page("设备注册",
            "<h1>" + Router::escapeHtml(*company)
                + " 设备注册</h1>"
                  "<p>您的设备激活码：</p><p class=\"code\" id=\"code\">"
                + Router::escapeHtml(*code)
                + "</p>"
                  "<p>点击下方按钮下载并安装管理描述文件，完成设备注册。</p>"
                  "<p><a class=\"button\" id=\"profile\" href=\""
                + Router::escapeHtml(profileAddress) + "\">安装描述文件</a></p>"));
}

void BrowserPages::enrollmentProfile(
    ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    auto known = Router::requireKnownCode(context.store, request, response);
    if (!known)
        return;
    const auto& company = known->company;
    // An outer configuration profile holds one web clip, an icon that leads back to the enrollment
    // page with the same code. Its address has to be absolute because the icon opens without a
    // page to resolve it against. The identifiers are constants, so installing again updates the
    // profile already on the device and does not add a second one.
    PlistValue profile(PlistDictionary {
        { "PayloadContent",
            PlistValue(PlistArray { PlistValue(PlistDictionary {
                { "PayloadType", "com.apple.webClip.managed" },
                { "PayloadVersion", 1 },
                { "PayloadIdentifier", "cn.veltrane.devserver.enroll.portal" },
                { "PayloadUUID", "7c1d0c52-3a7e-4f0e-9b55-6d2f8a41c901" },
                { "PayloadDisplayName", "企业门户" },
                { "Label", "企业门户" },
                { "URL",
                    Router::baseUrl(request, "https")
                        + "/zefa/resource/ota/startEnroll?code=" + UrlEncoding::encodeQueryValue(known->code) },
            }) }) },
        { "PayloadDisplayName", company + " 设备管理" },
        { "PayloadDescription", "安装后本设备由 " + company + " 管理。" },
        { "PayloadIdentifier", "cn.veltrane.devserver.enroll" },
        { "PayloadOrganization", company },
        { "PayloadType", "Configuration" },
        { "PayloadUUID", "2b7e0f1a-9c3d-4e58-8a61-0d4c5b7f3e12" },
        { "PayloadVersion", 1 },
    });
    // This content type is what makes iOS offer the answer for installation as a profile.
    response.set_content(profile.toXml(), "application/x-apple-aspen-config");
    response.set_header("Content-Disposition", "attachment; filename=\"enroll.mobileconfig\"");
}

void BrowserPages::installSurvey(Router& router, ServerContext& context)
{
    // The form is sent back to its own path, so GET shows the survey and POST takes the answers.
    router.get("/zefa/survey/fillsurvey.seam", Router::bound(context, &BrowserPages::surveyForm));
    router.post("/zefa/survey/fillsurvey.seam", Router::bound(context, &BrowserPages::surveyAnswers));
}

std::optional<BrowserPages::SurveyRequest> BrowserPages::requireSurvey(
    ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    // The form posts its fields in the body (x-www-form-urlencoded); httplib adds them to params.
    const auto* udid = Router::requireParameter(request, response, "udid");
    // The second parameter is asked for only when the first was found, so just one refusal is
    // written.
    const auto* uuid = udid ? Router::requireParameter(request, response, "surveyuuid") : nullptr;
    if (!uuid)
        return std::nullopt;
    auto survey = context.store.survey(*uuid);
    if (!survey) {
        Router::answerHtml(response, page("问卷调查", "<h1>问卷调查</h1><p>该问卷不存在或已结束。</p>"), 404);
        return std::nullopt;
    }
    // The result owns its data: the device id is copied and the survey moved in, so it does not
    // depend on the store's answer or the request afterwards.
    return SurveyRequest { *udid, std::move(*survey) };
}

void BrowserPages::surveyForm(ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    auto asked = requireSurvey(context, request, response);
    if (!asked)
        return;
    const auto& survey = asked->survey;
    // The form's action has no query, so the device and survey ids travel as hidden fields;
    // requireSurvey needs both again when the answers arrive.
    std::string form = "<h1>" + Router::escapeHtml(survey.title)
        + "</h1><form method=\"post\" action=\"/zefa/survey/fillsurvey.seam\">"
          "<input type=\"hidden\" name=\"udid\" value=\""
        + Router::escapeHtml(asked->udid)
        + "\">"
          "<input type=\"hidden\" name=\"surveyuuid\" value=\""
        + Router::escapeHtml(survey.uuid) + "\">";
    // The index becomes the field name, and surveyAnswers rebuilds the same names by the same
    // count. A change in one loop must be made in the other.
    for (size_t index = 0; index < survey.questions.size(); ++index)
        form += surveyQuestionHtml(survey.questions[index], index);
    form += "<button type=\"submit\">提交</button></form>";
    Router::answerHtml(response, page(survey.title, form));
}

void BrowserPages::surveyAnswers(ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    auto asked = requireSurvey(context, request, response);
    if (!asked)
        return;
    const auto& survey = asked->survey;
    // Answers are keyed by the question's text, not by its field name, so the saved record can be
    // read without the survey.
    PlistDictionary answers;
    for (size_t index = 0; index < survey.questions.size(); ++index) {
        const auto& question = survey.questions[index];
        std::string field = "q" + std::to_string(index);
        // A radio group with nothing chosen is not sent by the browser, so the question is left
        // out of the record. A blank text area is sent, and is recorded as an empty answer.
        if (!request.has_param(field))
            continue;
        std::string answer = request.get_param_value(field);
        // One bad answer refuses the whole form; saving comes after the loop, so no partial set is
        // stored.
        if (!InputChecks::isValidUtf8(answer) || answer.size() > kMaximumAnswerBytes)
            return Router::refuse(response, 400, "answer " + field + " is not UTF-8 or too long");
        bool isChoice = question.size() > 1;
        // The search starts after the first element, so the question's own text does not count as
        // a choice. For {"Rating", "Good", "Bad"} only "Good" and "Bad" pass, compared exactly.
        if (isChoice && std::find(question.begin() + 1, question.end(), answer) == question.end())
            return Router::refuse(response, 400, "answer " + field + " is not one of the choices");
        answers.set(question[0], answer);
    }
    context.store.saveSurveyAnswers(survey.uuid, asked->udid, PlistValue(std::move(answers)));
    Router::answerHtml(response, page("问卷调查", "<h1>提交成功</h1><p id=\"thanks\">感谢您的参与！</p>"));
}

void BrowserPages::installApplicationPages(Router& router, ServerContext&)
{
    // The path must carry a number, which is only shown back: /apps/12/install names application
    // 12 in its text. No store is needed, so the context goes unused.
    router.get(R"(/apps/(\d+)/install)", [](const httplib::Request& request, httplib::Response& response) {
        Router::answerHtml(response,
            page("应用安装",
                "<h1>应用安装</h1><p>演示服务器不提供真实安装包（应用 " + Router::escapeHtml(request.matches[1])
                    + "）。</p>"));
    });
}

void BrowserPages::installApnPages(Router& router, ServerContext& context)
{
    router.get("/pages/ApnSata/activeApn.do", [](const httplib::Request&, httplib::Response& response) {
        // The handset never reads the answer; the request log is what shows the activation.
        response.set_content("OK\n", "text/plain; charset=utf-8");
    });
    // A fixed page with its styles inline; its picture is fetched by a second request, to the
    // route below.
    router.get("/pages/Ad/getAd.do", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
            "body{margin:0;background:transparent}img{width:100%;height:auto;display:block}"
            ".caption{position:absolute;left:12px;top:36px;color:#fff;font:bold 18px sans-serif}</style></head>"
            "<body><img src=\"/pages/Ad/advert.png\" alt=\"\"><div "
            "class=\"caption\">企业专网，安全畅通</div></body></html>\n",
            "text/html; charset=utf-8");
    });
    // The handler keeps a reference to the context, which must therefore outlive the router.
    router.get("/pages/Ad/advert.png", [&context](const httplib::Request&, httplib::Response& response) {
        auto picture = context.store.picture("advert.png");
        if (!picture)
            return Router::refuse(response, 404, "no advert picture");
        // The content type comes from the stored picture, so the bytes need not be PNG despite the
        // path.
        response.set_content(picture->bytes, picture->contentType.c_str());
    });
}

} // namespace veltrane::devserver
