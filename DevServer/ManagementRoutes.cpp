/*
 * Answers the handset's configuration, news, notification, catalogue and report requests from the
 * shared store. A handler first checks its query values and body, and returns as soon as a check
 * has refused the request, so a response is filled once. Answers are built as property lists, with
 * stored paths made absolute for the address the request came in on. News list pages are also kept
 * as finished XML in the shared context, under a mutex and tied to the store's news generation.
 */
#include "DevServer/ManagementRoutes.h"

#include "DevServer/InputChecks.h"
#include "Platform/UrlEncoding.h"

#include <nlohmann/json.hpp>

namespace veltrane::devserver {

namespace {

    // Bounds the memory the news page cache can take. Once it is full, further pages are built
    // anew for each request until the news generation changes.
    constexpr std::size_t kKeptNewsPages = 256;

    // The largest news page one request may ask for, which bounds the work and the size of an
    // answer.
    constexpr std::int64_t kMaximumPageSize = 1000;

    // The size test refuses "1" and "001", and the range test refuses "00", "13" and "-1", which
    // is also two characters long.
    bool isTwoDigitMonth(const std::string& key)
    {
        auto month = InputChecks::parseInteger(key);
        return key.size() == 2 && month && *month >= 1 && *month <= 12;
    }

    // The year summary: {"year": "yyyy", "01".."12": [four numbers]}.
    bool checkTrafficSummary(const PlistValue& summary, std::string* year, std::string* reason)
    {
        // Keys may come in any order, so whether a year was present can be told only after the
        // loop. Months may be missing: a summary with nothing but a year passes. Any key other
        // than "year" or a month refuses the whole report.
        for (const auto& [key, value] : summary.dictionary()) {
            if (key == "year") {
                if (!value.isString() || value.string().size() != 4 || !InputChecks::parseInteger(value.string())) {
                    *reason = "\"year\" must be four digits";
                    return false;
                }
                *year = value.string();
                continue;
            }
            if (!isTwoDigitMonth(key)) {
                *reason = "unexpected key \"" + key + "\" in the year summary";
                return false;
            }
            // Null when the value is not an array, so the kind is settled before the size is read.
            const auto* counters = value.arrayIf();
            if (!counters || counters->size() != 4) {
                *reason = "month \"" + key + "\" must hold four numbers";
                return false;
            }
            // Whole numbers and reals both count, and may be mixed within one month.
            for (const auto& counter : *counters)
                if (!counter.isReal() && !counter.isInteger()) {
                    *reason = "month \"" + key + "\" must hold four numbers";
                    return false;
                }
        }
        // Relies on the caller passing in an empty string, as traffic does; an old value left in
        // it would hide a missing year.
        if (year->empty()) {
            *reason = "the year summary has no \"year\"";
            return false;
        }
        return true;
    }

    // Both bounds are inclusive. When nothing is returned the request has already been refused, so
    // callers just return and must not write another answer.
    std::optional<std::int64_t> requireInteger(const httplib::Request& request, httplib::Response& response,
        const char* name, std::int64_t smallest, std::int64_t largest)
    {
        const auto* text = Router::requireParameter(request, response, name);
        if (!text)
            return std::nullopt;
        // Text that is no integer and a number outside the range get the same message, which names
        // the accepted range.
        auto number = InputChecks::parseInteger(*text);
        if (!number || *number < smallest || *number > largest) {
            Router::refuse(response, 400,
                std::string("query value \"") + name + "\" must be an integer from " + std::to_string(smallest) + " to "
                    + std::to_string(largest));
            return std::nullopt;
        }
        return number;
    }

} // namespace

// The handlers keep a reference to the context, so it must outlive the router they are installed
// on.
void ManagementRoutes::install(Router& router, ServerContext& context)
{
    router.get("/zefa/resource/sif", Router::bound(context, &ManagementRoutes::companyConfig));
    router.get("/zefa/resource/dmc", Router::bound(context, &ManagementRoutes::enrollmentConfig));
    router.get(
        "/zefa/resource/informationList", [&context](const httplib::Request& request, httplib::Response& response) {
            // One path serves both the list and a single entry, and the mere presence of "id"
            // decides. An empty "id" therefore goes to the detail handler and is refused there,
            // rather than falling back to the list.
            if (request.has_param("id"))
                newsDetail(context, request, response);
            else
                newsList(context, request, response);
        });
    router.get(
        "/zefa/resource/notificationSurvey", [&context](const httplib::Request& request, httplib::Response& response) {
            // The same choice by "id" as for the news; a POST to this path registers a push token
            // instead.
            if (request.has_param("id"))
                notificationDetail(context, request, response);
            else
                notificationList(context, request, response);
        });
    router.post("/zefa/resource/notificationSurvey", Router::bound(context, &ManagementRoutes::pushToken));
    router.get("/zefa/resource/softwarelist", Router::bound(context, &ManagementRoutes::catalogue));
    router.post("/zefa/resource/deviceinfo", Router::bound(context, &ManagementRoutes::deviceInfo));
    router.post("/zefa/resource/traffic", Router::bound(context, &ManagementRoutes::traffic));
}

// The server address in the answer is taken from the request, so a handset is pointed back to the
// address it already used to get here.
void ManagementRoutes::companyConfig(
    ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    auto known = Router::requireKnownCode(context.store, request, response);
    if (!known)
        return;
    Router::answerPlist(response,
        PlistValue(PlistDictionary {
            { "company", PlistValue(PlistDictionary { { "name", known->company }, { "code", known->code } }) },
            { "server", PlistValue(PlistDictionary { { "address", Router::baseUrl(request) } }) },
            { "policies", PlistValue(PlistDictionary { { "passcodeRequired", false }, { "cameraAllowed", true } }) },
        }));
}

void ManagementRoutes::enrollmentConfig(
    ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    auto known = Router::requireKnownCode(context.store, request, response);
    if (!known)
        return;
    // The handset puts this code into the enrollment page's address as it stands (it treats
    // activation codes as address text), so it goes out percent-encoded: a code holding "&", "#"
    // or "=" then reaches the enrollment page whole.
    // The enrollment page is on our own HTTPS listener, on the host the handset used to reach us.
    Router::answerPlist(response,
        PlistValue(PlistDictionary {
            { "dmconfig",
                PlistValue(PlistDictionary {
                    { "dmserver",
                        PlistValue(PlistDictionary { { "address", Router::hostName(request) },
                            { "port", std::to_string(context.ports.tls) } }) },
                    { "activationCode",
                        PlistValue(PlistDictionary { { "code", UrlEncoding::encodeQueryValue(known->code) } }) },
                }) },
        }));
}

// Looks for a finished page first, and otherwise builds one and offers it to the cache. The mutex
// is held for the two cache steps but not while the store is read and the XML is made, so slow
// pages do not hold up other requests.
void ManagementRoutes::newsList(ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    if (!Router::requireParameter(request, response, "udid"))
        return;
    // Zero is allowed for both values, so the first page starts at 0.
    auto start = requireInteger(request, response, "start", 0, INT32_MAX);
    if (!start)
        return;
    auto size = requireInteger(request, response, "size", 0, kMaximumPageSize);
    if (!size)
        return;
    // Read before the page itself. If the news changes in between, the newer page is filed under
    // the older generation, and the next request that sees the new generation drops it. Read
    // afterwards, an old page could be filed as current and stay.
    NewsGeneration generation = context.store.newsGeneration();
    // The base address is part of the key because the photo addresses inside the XML depend on it.
    // Start 20 and size 10 give the base address followed by "|20|10".
    std::string key = Router::baseUrl(request) + "|" + std::to_string(*start) + "|" + std::to_string(*size);
    {
        std::lock_guard guard(context.newsCacheMutex);
        // A changed generation makes all the kept pages stale at once, so the whole cache is
        // emptied rather than single entries.
        if (context.newsCacheGeneration != generation) {
            context.newsPageCache.clear();
            context.newsCacheGeneration = generation;
        }
        if (auto kept = context.newsPageCache.find(key); kept != context.newsPageCache.end()) {
            // Answers while still holding the lock, since the text belongs to the map and another
            // request could clear it.
            Router::answerXml(response, kept->second);
            return;
        }
    }
    PlistArray entries;
    for (const auto& entry : context.store.newsPage(*start, *size))
        entries.emplace_back(PlistDictionary {
            { "id", std::to_string(entry.id) },
            { "title", entry.title },
            { "summary", entry.summary },
            { "photosPath", Router::absolute(request, entry.photosPath) },
            { "recommend", entry.recommend },
        });
    std::string xml = PlistValue(std::move(entries)).toXml();
    {
        // The lock was released meanwhile, so the generation is compared again: a page built for
        // an older one must not join newer pages. If another request has stored the same page by
        // now, emplace leaves that one in place.
        std::lock_guard guard(context.newsCacheMutex);
        // Pages asked for on many hosts or at many offsets are not all kept.
        if (context.newsCacheGeneration == generation && context.newsPageCache.size() < kKeptNewsPages)
            context.newsPageCache.emplace(key, xml);
    }
    Router::answerXml(response, xml);
}

// Ids start at 1, so zero and negative ones get a 400, while a well-formed id with no entry gets a
// 404.
void ManagementRoutes::newsDetail(ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    if (!Router::requireParameter(request, response, "udid"))
        return;
    auto id = requireInteger(request, response, "id", 1, INT64_MAX);
    if (!id)
        return;
    auto entry = context.store.news(*id);
    if (!entry)
        return Router::refuse(response, 404, "no such news entry");
    Router::answerPlist(response,
        PlistValue(PlistDictionary {
            { "title", entry->title },
            { "publisher", entry->publisher },
            { "date", entry->date },
            { "photosPath", Router::absolute(request, entry->photosPath) },
            { "bodys", entry->bodyHtml },
        }));
}

// Sends the heads of the notices without their text, which notificationDetail supplies. Ids go out
// as strings, and with no notices the answer is an empty array.
void ManagementRoutes::notificationList(
    ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    if (!Router::requireParameter(request, response, "udid"))
        return;
    PlistArray notices;
    for (const auto& entry : context.store.notifications())
        notices.emplace_back(PlistDictionary {
            { "id", std::to_string(entry.id) },
            { "title", entry.title },
            { "origin", entry.origin },
            { "date", entry.date },
        });
    Router::answerPlist(response, PlistValue(std::move(notices)));
}

// Takes the id that the list handed out, turned back from text into a number.
void ManagementRoutes::notificationDetail(
    ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    if (!Router::requireParameter(request, response, "udid"))
        return;
    auto id = requireInteger(request, response, "id", 1, INT64_MAX);
    if (!id)
        return;
    auto entry = context.store.notification(*id);
    if (!entry)
        return Router::refuse(response, 404, "no such notification");
    Router::answerPlist(response,
        PlistValue(PlistDictionary {
            { "title", entry->title },
            { "body", entry->body },
            { "origin", entry->origin },
            { "date", entry->date },
            { "surveyid", entry->surveyId },
        }));
}

// Registers the device's token, so that notices added later are queued for it.
void ManagementRoutes::pushToken(ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    const auto* udid = Router::requireParameter(request, response, "udid");
    if (!udid)
        return;
    // The stored form must be the normalized one: pushes are queued and taken by token text, so
    // the same token in another spelling would count as a different one.
    auto token = PushHub::normalizeToken(request.body);
    if (!token)
        return Router::refuse(response, 400, "the body must be the device token in hexadecimal");
    context.store.registerPushToken(*udid, *token);
    Router::answerPlist(response, PlistValue(PlistDictionary { { "status", "ok" } }));
}

// Sorts the applications into two dictionaries by owner, each mapping a category to an array, and
// lists the focused ones once more in an array of their own.
void ManagementRoutes::catalogue(ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    if (!Router::requireParameter(request, response, "udid"))
        return;
    PlistDictionary carrier;
    PlistDictionary company;
    PlistArray focus;
    for (auto& stored : context.store.applications()) {
        auto& application = stored.application.dictionary();
        // These rewrites come before the entry is added to any list, so the category and the focus
        // list both carry absolute addresses. A missing value, or one that is not a string, is
        // left as it is.
        for (const char* key : { "icon", "address" })
            if (const auto* value = application.find(key); value && value->isString())
                application.set(key, Router::absolute(request, value->string()));
        if (auto* shots = application.find("screenShotUrls"); shots && shots->isArray())
            for (auto& shot : shots->array())
                if (shot.isString())
                    shot = PlistValue(Router::absolute(request, shot.string()));
        // Any owner other than "carrier" counts as the company.
        auto& owner = stored.owner == "carrier" ? carrier : company;
        auto* category = owner.find(stored.category);
        // The first application of a category creates its array. The second lookup is needed
        // because the first gave null and the array now lives inside the dictionary.
        if (!category) {
            owner.set(stored.category, PlistValue(PlistArray {}));
            category = owner.find(stored.category);
        }
        category->array().push_back(stored.application);
        // A focused application stays in its category as well, so it appears twice in the answer.
        if (stored.focus)
            focus.push_back(stored.application);
    }
    Router::answerPlist(response,
        PlistValue(PlistDictionary {
            { "carrier", PlistValue(std::move(carrier)) },
            { "company", PlistValue(std::move(company)) },
            { "focus", PlistValue(std::move(focus)) },
        }));
}

void ManagementRoutes::deviceInfo(ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    const auto* udid = Router::requireParameter(request, response, "udid");
    if (!udid)
        return;
    // Checked apart from the JSON, so that bad text gets a reason of its own.
    if (!InputChecks::isValidUtf8(request.body))
        return Router::refuse(response, 400, "the carrier report is not UTF-8");
    // With the last argument false, a syntax error yields a discarded value instead of an
    // exception, so the test below must come before any use of the report.
    auto report = nlohmann::json::parse(request.body, nullptr, false);
    if (report.is_discarded() || !report.is_object())
        return Router::refuse(response, 400, "the carrier report must be a JSON object");
    // Stores the text as it arrived, not a rewritten form of the parsed JSON, so its spacing and
    // key order are kept.
    context.store.saveDeviceInfo(*udid, request.body);
    Router::answerPlist(response, PlistValue(PlistDictionary { { "status", "ok" } }));
}

// Checks the year summary in full before anything is saved, so a report with one bad month leaves
// the store untouched.
void ManagementRoutes::traffic(ServerContext& context, const httplib::Request& request, httplib::Response& response)
{
    const auto* udid = Router::requireParameter(request, response, "udid");
    if (!udid)
        return;
    std::string reason;
    auto summary = InputChecks::parseBody(request.body, PlistValue::Kind::Dictionary, &reason);
    std::string year;
    // The order matters: the summary is read only if parsing succeeded. Whichever step fails has
    // filled in the reason.
    if (!summary || !checkTrafficSummary(*summary, &year, &reason))
        return Router::refuse(response, 400, reason);
    // The year from inside the report is passed along with the device, while the body is saved as
    // it was posted.
    context.store.saveTraffic(*udid, year, request.body);
    Router::answerPlist(response, PlistValue(PlistDictionary { { "status", "ok" } }));
}

} // namespace veltrane::devserver
