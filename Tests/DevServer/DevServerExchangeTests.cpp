// The management exchanges against a real server process, checked for the shapes the handset reads.
#include "DevServerFixture.h"

#include "Platform/UrlEncoding.h"

#include <httplib.h>

#include <set>
#include <thread>

using namespace veltrane;
using namespace veltrane::testsupport;

namespace {

// Forty characters long, like the id that the handset sends.
const std::string kUdid = "0123456789abcdef0123456789abcdef01234567";
// The server knows this code from the start; no test has to add it.
const std::string kCode = "DEMO0000000000000001";

// Shares one server among all tests of the suite. What a test posts stays there for the ones after
// it, so tests that store data use their own udids, and counts of notices are lower bounds. The
// push wait is cut to one second because a poll with nothing pending lasts that long.
class DevServerExchanges : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new RunningDevServer({ "--push-wait", "1" }); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static std::string url(const std::string& pathAndQuery) { return server->url(pathAndQuery); }
    // Gets an address and expects a property list. On failure the message carries the body if the
    // server answered and the transport error if it did not. The empty value returned then lets
    // the caller's own checks fail instead of ending the test run.
    static PlistValue fetch(const std::string& pathAndQuery)
    {
        auto result = HttpClient::get(url(pathAndQuery));
        auto value = plistOf(result);
        EXPECT_TRUE(value) << pathAndQuery << ": "
                           << (result.succeeded() ? result.response->body : result.error->description);
        return value.value_or(PlistValue());
    }
    // Reads a text entry. An absent key and a value of another type both give "<missing>", while
    // an empty text is returned as it is, so the two can be told apart. The result refers into the
    // dictionary: when that is a temporary, it may be used only within the same expression.
    static const std::string& text(const PlistValue& dictionary, const char* key)
    {
        // Static because the function returns a reference, which must outlive the call.
        static const std::string missing = "<missing>";
        const auto* value = dictionary.get(key);
        return value && value->isString() ? value->string() : missing;
    }

    static RunningDevServer* server;
};

RunningDevServer* DevServerExchanges::server = nullptr;

TEST_F(DevServerExchanges, ConfigurationFilesByActivationCode)
{
    auto company = fetch("/zefa/resource/sif?code=" + kCode + "&os=ios");
    EXPECT_TRUE(company.isDictionary());

    auto enrollment = fetch("/zefa/resource/dmc?code=" + kCode + "&os=ios");
    const auto* dmconfig = enrollment.get("dmconfig");
    ASSERT_TRUE(dmconfig && dmconfig->isDictionary());
    const auto* dmserver = dmconfig->get("dmserver");
    ASSERT_TRUE(dmserver);
    EXPECT_EQ(text(*dmserver, "address"), "127.0.0.1");
    // The port must be that of the TLS listener, since the enrollment address is an https one. The
    // system may give each run other ports, so it is asked of the process.
    EXPECT_EQ(text(*dmserver, "port"), std::to_string(server->process.ports().tls));
    EXPECT_EQ(text(*dmconfig->get("activationCode"), "code"), kCode);

    // An unknown code gets no property list at all, which the handset treats as no answer.
    for (const char* path : { "/zefa/resource/sif", "/zefa/resource/dmc" }) {
        auto unknown = HttpClient::get(url(std::string(path) + "?code=UNKNOWN0000000000000&os=ios"));
        // The request itself gets an answer; it is the body that can't be read as a property list.
        ASSERT_TRUE(unknown.succeeded());
        EXPECT_FALSE(PlistValue::parse(unknown.response->body)) << path;
    }
}

// The handset sends its code in address form, and puts the answered code into the enrollment
// address as it stands: a code holding "&", "=" or "#" must come back in address form too, or the
// enrollment page would get a cut code.
TEST_F(DevServerExchanges, EnrollmentCodeHoldingQuerySignsReachesTheEnrollmentPageWhole)
{
    const std::string code = "AB&CD=EF#GH12345678x";
    // The code is added by a second process working on the same data folder, so the running server
    // has to notice it without a restart.
    auto added = DevServerProcess::runToEnd(
        { "admin", "--data", (server->data.path() / "server").string(), "add-code", code });
    ASSERT_EQ(added.status, 0);
    // This gives AB%26CD%3DEF%23GH12345678x.
    std::string addressForm = UrlEncoding::encodeQueryValue(code);

    auto enrollment = fetch("/zefa/resource/dmc?code=" + addressForm + "&os=ios");
    const auto* dmconfig = enrollment.get("dmconfig");
    ASSERT_TRUE(dmconfig && dmconfig->get("activationCode"));
    const std::string& answered = text(*dmconfig->get("activationCode"), "code");
    EXPECT_EQ(answered, addressForm);

    // The enrollment address exactly as the handset builds it from the file.
    httplib::SSLClient browser("127.0.0.1", server->process.ports().tls);
    // The connection is still TLS; only the check of the server's certificate is left out.
    browser.enable_server_certificate_verification(false);
    // The answered code goes in without another encoding, as on the handset. Encoding it here
    // would hide a server that answers with the plain code.
    auto page = browser.Get(("/zefa/resource/ota/startEnroll?code=" + answered + "&os=ios").c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The server decodes the code once and then escapes it for HTML, so "&" appears as "&amp;"
    // while "=" and "#" stay as they are.
    EXPECT_NE(page->body.find("AB&amp;CD=EF#GH12345678x"), std::string::npos);
    // A plain code is its own address form.
    EXPECT_EQ(UrlEncoding::encodeQueryValue(kCode), kCode);
}

TEST_F(DevServerExchanges, NewsPagesRunThreePagesWithFeaturedEntriesAndRealPictures)
{
    // A set, so an entry served on two pages would bring the total below 48.
    std::set<std::string> ids;
    size_t featured = 0;
    std::vector<std::string> pictures;
    std::vector<size_t> pageSizes;
    // Four requests, with start at 0, 20, 40 and 60. The last one begins past the end.
    for (int start = 0; start < 80; start += 20) {
        auto page
            = fetch("/zefa/resource/informationList?udid=" + kUdid + "&start=" + std::to_string(start) + "&size=20");
        ASSERT_TRUE(page.isArray());
        pageSizes.push_back(page.array().size());
        for (const auto& entry : page.array()) {
            // Each key must be there, but photosPath may be empty for an entry without a picture.
            for (const char* key : { "id", "title", "summary", "photosPath", "recommend" })
                EXPECT_NE(text(entry, key), "<missing>") << key;
            ids.insert(text(entry, "id"));
            // The comparison adds one or zero. The mark is the text "Yes", not a boolean.
            featured += text(entry, "recommend") == "Yes";
            if (!text(entry, "photosPath").empty())
                pictures.push_back(text(entry, "photosPath"));
        }
    }
    // 20 + 20 + 8 are the 48 entries. A page past the end is an empty list and not an error, which
    // tells the handset to stop.
    EXPECT_EQ(pageSizes, (std::vector<size_t> { 20, 20, 8, 0 }));
    EXPECT_EQ(ids.size(), 48u);
    EXPECT_GE(featured, 3u);

    bool sawPng = false, sawJpeg = false;
    // The first two pictures must be one PNG and one JPEG, in either order. Their addresses are
    // fetched as they stand, so they have to be complete ones.
    for (const auto& address : { pictures.front(), pictures[1] }) {
        auto picture = HttpClient::get(address);
        ASSERT_EQ(statusOf(picture), 200) << address;
        const auto& bytes = picture.response->body;
        // Looks at the first bytes of the data and not at the name or the content type. Searching
        // backwards from position 0 tests for a prefix.
        sawPng |= bytes.rfind("\x89PNG", 0) == 0;
        sawJpeg |= bytes.rfind("\xff\xd8\xff", 0) == 0;
    }
    EXPECT_TRUE(sawPng && sawJpeg);

    // The id is the first in text order; any entry of the list must have a detail page.
    auto detail = fetch("/zefa/resource/informationList?udid=" + kUdid + "&id=" + *ids.begin());
    for (const char* key : { "title", "publisher", "date", "photosPath", "bodys" })
        EXPECT_NE(text(detail, key), "<missing>") << key;
    EXPECT_NE(text(detail, "bodys").find("<p>"), std::string::npos);
}

TEST_F(DevServerExchanges, NotificationsWithOneSurvey)
{
    auto list = fetch("/zefa/resource/notificationSurvey?udid=" + kUdid);
    ASSERT_TRUE(list.isArray());
    ASSERT_GE(list.array().size(), 5u);
    std::string surveyId;
    for (const auto& notice : list.array()) {
        for (const char* key : { "id", "title", "origin", "date" })
            EXPECT_NE(text(notice, key), "<missing>");
        // Every notice in the list is opened, so none may lead to a missing detail.
        auto detail = fetch("/zefa/resource/notificationSurvey?udid=" + kUdid + "&id=" + text(notice, "id"));
        for (const char* key : { "title", "body", "origin", "date", "surveyid" })
            EXPECT_NE(text(detail, key), "<missing>");
        // The key is present in every detail and empty where no survey belongs to the notice. If
        // several had one, the last would be kept.
        if (!text(detail, "surveyid").empty())
            surveyId = text(detail, "surveyid");
    }
    ASSERT_FALSE(surveyId.empty());

    auto form = HttpClient::get(url("/zefa/survey/fillsurvey.seam?udid=" + kUdid + "&surveyuuid=" + surveyId));
    ASSERT_EQ(statusOf(form), 200);
    EXPECT_NE(form.response->body.find("<form"), std::string::npos);

    httplib::Client browser("127.0.0.1", server->process.ports().http);
    // Sent as an ordinary HTML form. There is no q1 among the answers, and the server still
    // accepts them.
    httplib::Params answers { { "udid", kUdid }, { "surveyuuid", surveyId }, { "q0", "满意" }, { "q2", "多组织培训" } };
    auto stored = browser.Post("/zefa/survey/fillsurvey.seam", answers);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
    EXPECT_NE(stored->body.find("感谢"), std::string::npos);
    // The same form with markup as the answer to q0 and without q2 is refused.
    answers = { { "udid", kUdid }, { "surveyuuid", surveyId }, { "q0", "<script>" } };
    auto refused = browser.Post("/zefa/survey/fillsurvey.seam", answers);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
}

TEST_F(DevServerExchanges, CatalogueByOwnerAndCategoryWithMandatoryAndFocus)
{
    auto catalogue = fetch("/zefa/resource/softwarelist?os=ios&udid=" + kUdid);
    int mandatory = 0;
    // Collects the types in which "forced" arrives. The catalogue must hold both a boolean and a
    // text, so that the handset's reading of each form is exercised.
    std::set<PlistValue::Kind> forcedKinds;
    for (const char* owner : { "carrier", "company" }) {
        const auto* categories = catalogue.get(owner);
        ASSERT_TRUE(categories && categories->isDictionary()) << owner;
        EXPECT_EQ(categories->dictionary().size(), 2u) << owner;
        // The catalogue is nested: owner, then category, then a list of applications.
        for (const auto& [key, applications] : categories->dictionary()) {
            ASSERT_TRUE(applications.isArray());
            for (const auto& application : applications.array()) {
                for (const char* field : { "name", "description", "icon", "address" })
                    EXPECT_NE(text(application, field), "<missing>");
                // The key may be absent. Where it is a text, the check of the type comes first and
                // keeps boolean() from being called on it, so only a true boolean is counted as
                // mandatory.
                if (const auto* forced = application.get("forced")) {
                    forcedKinds.insert(forced->kind());
                    mandatory += forced->isBoolean() && forced->boolean();
                }
            }
        }
    }
    EXPECT_EQ(mandatory, 1);
    EXPECT_TRUE(forcedKinds.count(PlistValue::Kind::Boolean) && forcedKinds.count(PlistValue::Kind::String));
    // The featured applications stand beside the owners at the top level, as a list and not by
    // category.
    const auto* focus = catalogue.get("focus");
    ASSERT_TRUE(focus && focus->isArray() && !focus->array().empty());
    const auto* shots = focus->array()[0].get("screenShotUrls");
    ASSERT_TRUE(shots && shots->isArray() && !shots->array().empty());
    // The screenshot address is used without a base in front, so it has to be complete and must
    // lead to a stored picture.
    EXPECT_EQ(statusOf(HttpClient::get(shots->array()[0].string())), 200);
}

TEST_F(DevServerExchanges, CompanyDirectoryWholeListPagedAndSearchedInChinese)
{
    auto whole = fetch("/zefa/resource/addressBookList?udid=" + kUdid + "&start=0&size=6000");
    ASSERT_TRUE(whole.isDictionary());
    size_t persons = 0;
    std::string someName;
    // The whole directory comes as a dictionary from one capital letter to the persons filed under
    // it. The persons are counted over all sections.
    for (const auto& [title, section] : whole.dictionary()) {
        EXPECT_EQ(title.size(), 1u);
        EXPECT_TRUE(title[0] >= 'A' && title[0] <= 'Z');
        persons += section.array().size();
        for (const char* key : { "name", "phone", "email" })
            EXPECT_NE(text(section.array().front(), key), "<missing>");
        // Overwritten in each round, so the first person of the last section is the one searched
        // for below.
        someName = text(section.array().front(), "name");
    }
    EXPECT_EQ(persons, 6000u);

    auto page = fetch("/zefa/resource/addressBookList?udid=" + kUdid + "&start=5990&size=50");
    size_t paged = 0;
    for (const auto& entry : page.dictionary())
        paged += entry.second.array().size();
    // The size asks for 50, but from 5990 only 10 of the 6000 persons are left, and the page is
    // simply shorter.
    EXPECT_EQ(paged, 10u);

    // A surname alone, percent-encoded as the handset sends it, finds every person holding it.
    std::string surname = someName.substr(0, 3);
    // The surname is cut after three bytes, which is one whole Chinese character in UTF-8; cutting
    // elsewhere would send broken text.
    auto found
        = fetch("/zefa/resource/addressBookList?udid=" + kUdid + "&name=" + UrlEncoding::encodeQueryValue(surname));
    // A search answers with a flat list, unlike the sections of the full directory.
    ASSERT_TRUE(found.isArray());
    ASSERT_FALSE(found.array().empty());
    for (const auto& person : found.array())
        EXPECT_NE(text(person, "name").find(surname), std::string::npos);
    auto exact
        = fetch("/zefa/resource/addressBookList?udid=" + kUdid + "&name=" + UrlEncoding::encodeQueryValue(someName));
    EXPECT_FALSE(exact.array().empty());
    // %25 is a plain percent sign. It has to be taken literally and match nobody, not act as a
    // wildcard that matches everyone.
    EXPECT_TRUE(fetch("/zefa/resource/addressBookList?udid=" + kUdid + "&name=%25").array().empty());

    // These two bytes are not valid UTF-8, which is an error and not a search without a result.
    EXPECT_EQ(statusOf(HttpClient::get(url("/zefa/resource/addressBookList?udid=" + kUdid + "&name=%FF%FE"))), 400);
}

TEST_F(DevServerExchanges, ReportsAndPushTokenAreStored)
{
    // An id of its own, so the stored entries checked at the end come from this test alone.
    const std::string udid = "reports-device";
    std::string carrier
        = R"({"carrierName":"中国移动","isoCountryCode":"cn","mobileCountryCode":"460","type":"carrierInfo","mobileNetworkCode":"00"})";
    EXPECT_EQ(statusOf(HttpClient::post(url("/zefa/resource/deviceinfo?os=ios&udid=" + udid), carrier)), 200);
    // A traffic report names its year and, under a two-digit month, exactly four numbers.
    PlistValue summary(
        PlistDictionary { { "year", "2013" }, { "05", PlistValue(PlistArray { 1024.0, 2048.0, 0.0, 512.0 }) } });
    EXPECT_EQ(statusOf(HttpClient::post(url("/zefa/resource/traffic?os=ios&udid=" + udid), summary.toXml())), 200);
    EXPECT_EQ(statusOf(HttpClient::post(url("/zefa/resource/notificationSurvey?udid=" + udid),
                  "<0a1b2c3d 4e5f6071 8293a4b5 c6d7e8f9 0a1b2c3d 4e5f6071 8293a4b5 c6d7e8f9>")),
        200);

    auto stored = fetch("/devserver/device?udid=" + udid);
    // The carrier report is kept as the text that was sent, so the order of its keys matters in
    // this comparison.
    EXPECT_EQ(text(stored, "deviceInfo"), carrier);
    // Reports are filed by year, and the entry for 2013 is the whole report, its year included.
    EXPECT_EQ(*stored.get("traffic")->get("2013"), summary);
    ASSERT_EQ(stored.get("pushTokens")->array().size(), 1u);
    // Stored without the angle brackets and spaces of the form the handset sends: eight groups of
    // eight digits become 64 in a row. A poll has to use this bare form.
    EXPECT_EQ(stored.get("pushTokens")->array()[0].string(),
        "0a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9");
}

TEST_F(DevServerExchanges, PushLongPollDeliversANewNoticeOrAnswersEmpty)
{
    // The bare form of the token registered in the next statement.
    const std::string token = "00112233445566778899aabbccddeeff";
    ASSERT_EQ(statusOf(HttpClient::post(
                  url("/zefa/resource/notificationSurvey?udid=push-device"), "<00112233 44556677 8899aabb ccddeeff>")),
        200);

    // Nothing pending: the poll ends empty after the server's wait (one second here).
    auto idle = HttpClient::get(url("/push/wait?token=" + token + "&udid=push-device"));
    ASSERT_EQ(statusOf(idle), 200);
    // A poll that runs out is a success with an empty body, so a client can tell it from an error
    // and ask again.
    EXPECT_TRUE(idle.response->body.empty());

    // Written by the waiting thread and read only after join(), so no lock is needed.
    HttpResult delivered;
    // The poll runs in a thread of its own because it blocks until a notice arrives or the wait is
    // over.
    std::thread waiter([&] { delivered = HttpClient::get(url("/push/wait?token=" + token + "&udid=push-device")); });
    PlistValue notice(
        PlistDictionary { { "title", "紧急通知" }, { "body", "今天下午三点开会" }, { "origin", "办公室" } });
    auto added = HttpClient::post(url("/devserver/notifications"), notice.toXml());
    ASSERT_EQ(statusOf(added), 200);
    waiter.join();
    // Either the waiting poll or, if it ended before the push, the next one carries it.
    auto payload = plistOf(delivered);
    if (!payload)
        payload = plistOf(HttpClient::get(url("/push/wait?token=" + token + "&udid=push-device")));
    ASSERT_TRUE(payload);
    EXPECT_EQ(text(*payload->get("aps"), "alert"), "紧急通知");
    // The push carries the id that the server gave to the posted notice, so the handset can open
    // its detail page.
    EXPECT_EQ(text(*payload, "notificationId"), text(*plistOf(added), "id"));
    // Read with a different udid: the notice is meant for every device, and the newest stands
    // first in the list.
    EXPECT_EQ(text(fetch("/zefa/resource/notificationSurvey?udid=" + kUdid).array().front(), "title"), "紧急通知");
}

TEST_F(DevServerExchanges, RequestLogRecordsMethodPathQueryAndBodySize)
{
    // The body is refused with 400, and the request must be in the log all the same.
    HttpClient::post(url("/zefa/resource/traffic?os=ios&udid=logged-device"), "not a plist");
    // The path filter leaves out the requests of other endpoints, and the newest entry is the last
    // one.
    auto log = fetch("/devserver/requests?limit=5&path=/zefa/resource/traffic");
    ASSERT_TRUE(log.isArray());
    ASSERT_FALSE(log.array().empty());
    const auto& last = log.array().back();
    EXPECT_EQ(text(last, "method"), "POST");
    EXPECT_EQ(text(last, "query"), "os=ios&udid=logged-device");
    // "not a plist" is 11 bytes.
    EXPECT_EQ(last.get("bodySize")->integer().asSigned(), 11);
    EXPECT_EQ(last.get("status")->integer().asSigned(), 400);
}

TEST_F(DevServerExchanges, EnrollmentPageOnHttpsAndApnListener)
{
    httplib::SSLClient browser("127.0.0.1", server->process.ports().tls);
    browser.enable_server_certificate_verification(false);
    auto page = browser.Get(("/zefa/resource/ota/startEnroll?code=" + kCode + "&os=ios").c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find(kCode), std::string::npos);
    auto profile = browser.Get(("/zefa/resource/ota/profile?code=" + kCode).c_str());
    ASSERT_TRUE(profile);
    // The type by which iOS recognises a configuration profile; sent as anything else, the file
    // would not be offered for installation.
    EXPECT_EQ(profile->get_header_value("Content-Type"), "application/x-apple-aspen-config");
    EXPECT_TRUE(PlistValue::parse(profile->body));
    // The code decodes to "<script>". It is unknown, hence 404, and the error page must not repeat
    // it as markup.
    auto unknown = browser.Get("/zefa/resource/ota/startEnroll?code=%3Cscript%3E&os=ios");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(unknown->body.find("<script>"), std::string::npos);

    // These pages are served under another base address than the rest, so it is asked of the
    // process.
    std::string apn = server->process.apnBaseUrl();
    EXPECT_EQ(statusOf(HttpClient::get(apn + "/pages/ApnSata/activeApn.do", 3)), 200);
    auto advert = HttpClient::get(apn + "/pages/Ad/getAd.do", 3);
    ASSERT_EQ(statusOf(advert), 200);
    EXPECT_NE(advert.response->body.find("<img"), std::string::npos);
    EXPECT_EQ(statusOf(HttpClient::get(apn + "/pages/Ad/advert.png")), 200);
}

TEST_F(DevServerExchanges, APushReachesOnlyTheDeviceThatRegisteredItsToken)
{
    const std::string token = "ffeeddccbbaa99887766554433221100";
    // Registers the token for owner-device, which ties the two together for the polls below.
    ASSERT_EQ(statusOf(HttpClient::post(
                  url("/zefa/resource/notificationSurvey?udid=owner-device"), "<ffeeddcc bbaa9988 77665544 33221100>")),
        200);
    // The token shows in logs; with it alone, or with another device's id, nobody takes the push.
    EXPECT_EQ(statusOf(HttpClient::get(url("/push/wait?token=" + token))), 400);
    // A missing udid is an incomplete request and gives 400; a udid that doesn't own the token
    // gives 403.
    EXPECT_EQ(statusOf(HttpClient::get(url("/push/wait?token=" + token + "&udid=someone-else"))), 403);
    auto added = HttpClient::post(
        url("/devserver/notifications"), PlistValue(PlistDictionary { { "title", "只给本机" } }).toXml());
    ASSERT_EQ(statusOf(added), 200);
    // Asked again now that a push is pending: the refused poll must neither deliver it nor use it
    // up.
    EXPECT_EQ(statusOf(HttpClient::get(url("/push/wait?token=" + token + "&udid=someone-else"))), 403);
    // The pending push is still there for its owner.
    auto payload = plistOf(HttpClient::get(url("/push/wait?token=" + token + "&udid=owner-device")));
    ASSERT_TRUE(payload) << "the owner's push was taken by another";
    EXPECT_EQ(text(*payload->get("aps"), "alert"), "只给本机");
}

// Addresses are built from baseUrl() here. The other tests reach the admin routes through
// server->url() without giving a token, so that function can't show what happens when none is
// sent.
TEST_F(DevServerExchanges, TheAdminRoutesNeedTheAdminTokenAndTheHandsetsPagesDoNot)
{
    const auto& process = server->process;
    // An empty token would make the later checks meaningless; the process output is printed to
    // show why it is missing.
    ASSERT_FALSE(process.adminToken().empty()) << process.output();
    struct Case {
        const char* method;
        std::string path;
    };
    const Case adminRoutes[] = {
        { "GET", "/devserver/requests" },
        { "GET", "/devserver/device?udid=" + kUdid },
        { "POST", "/devserver/notifications" },
    };
    const std::string notice = PlistValue(PlistDictionary { { "title", "谁都能发？" } }).toXml();
    // Sends a route with the notice as body for POST and no body for GET, so an accepted POST
    // really adds a notice to the shared server.
    auto send = [&](const Case& route, const std::string& url, std::vector<std::string> headers = {}) {
        return HttpClient::send(
            HttpRequest { route.method, url, route.method == std::string("POST") ? notice : "", 10, headers });
    };
    for (const auto& route : adminRoutes) {
        EXPECT_EQ(statusOf(send(route, process.baseUrl() + route.path)), 401) << route.path;
        // The token is joined with "&" where the path already has a query, as in the device route,
        // and with "?" otherwise.
        std::string wrong
            = process.baseUrl() + route.path + (route.path.find('?') == std::string::npos ? "?" : "&") + "admin=guess";
        EXPECT_EQ(statusOf(send(route, wrong)), 401) << route.path;
        // The token is accepted in the Authorization header or, as the next check shows, in the
        // address from adminUrl().
        EXPECT_EQ(
            statusOf(send(route, process.baseUrl() + route.path, { "Authorization: Bearer " + process.adminToken() })),
            200)
            << route.path;
        EXPECT_EQ(statusOf(send(route, process.adminUrl(route.path))), 200) << route.path;
    }
    // What a handset's browser opens stays open.
    for (const std::string& page : { process.baseUrl() + "/zefa/survey/fillsurvey.seam?id=1&udid=" + kUdid,
             process.apnBaseUrl() + "/pages/Ad/getAd.do", process.apnBaseUrl() + "/pages/ApnSata/activeApn.do" })
        EXPECT_NE(statusOf(HttpClient::get(page)), 401) << page;
}

} // namespace
