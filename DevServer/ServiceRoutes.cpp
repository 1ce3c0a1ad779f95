/*
 * Answers plain HTTP requests for pictures, pending pushes, the request log, device state and new
 * notices, with all lasting data kept behind the shared ServerContext. install ties each path to a
 * handler. A handler first settles its parameters, ending early with a refusal when one is bad,
 * then asks the store or the push hub and writes the result, mostly as a property list.
 */
#include "DevServer/ServiceRoutes.h"

#include "DevServer/InputChecks.h"

namespace veltrane::devserver {

namespace {

    // matches[1] is the file name captured by the route's pattern, so the store sees names of that
    // shape alone.
    void picture(ServerContext& context, const httplib::Request& request, httplib::Response& response)
    {
        auto found = context.store.picture(request.matches[1]);
        if (!found)
            return Router::refuse(response, 404, "no such picture");
        response.set_content(found->bytes, found->contentType.c_str());
        // 86400 seconds is one day, so a client may go on showing a replaced picture that long.
        response.set_header("Cache-Control", "max-age=86400");
    }

    void pushWait(ServerContext& context, const httplib::Request& request, httplib::Response& response)
    {
        // On null the handler just returns, which leaves the refusal to requireParameter; the same
        // holds for "udid".
        const auto* tokenText = Router::requireParameter(request, response, "token");
        if (!tokenText)
            return;
        const auto* udid = Router::requireParameter(request, response, "udid");
        if (!udid)
            return;
        // The ownership check and the wait below both use the normalized token, so they look up
        // the same spelling.
        auto token = PushHub::normalizeToken(*tokenText);
        if (!token)
            return Router::refuse(response, 400, "the token must be hexadecimal");
        // The token alone is no proof: it shows in logs. Only the device that registered it waits on it.
        if (!context.store.isPushTokenOf(*token, *udid))
            return Router::refuse(response, 403, "no such token for this device");
        auto push = context.push.wait(*token, context.pushWaitSeconds);
        // A wait that ends without a push is a normal outcome: the client gets 200 with an empty
        // body, not an error status.
        if (!push) {
            response.status = 200;
            response.set_content("", "application/xml");
            return;
        }
        Router::answerXml(response, *push);
    }

    void requestLog(ServerContext& context, const httplib::Request& request, httplib::Response& response)
    {
        std::int64_t limit = 1000;
        // Without "limit" the default of 1000 stands, but a bad one is refused, not replaced: "0",
        // "100001" and "abc" all give 400.
        if (request.has_param("limit")) {
            auto parsed = InputChecks::parseInteger(request.get_param_value("limit"));
            if (!parsed || *parsed < 1 || *parsed > 100000)
                return Router::refuse(response, 400, "\"limit\" must be an integer from 1 to 100000");
            limit = *parsed;
        }
        std::string path = request.has_param("path") ? request.get_param_value("path") : "";
        Router::answerPlist(response, ServiceRoutes::requestLogValue(context.store.requests(limit, path)));
    }

    void addNotification(ServerContext& context, const httplib::Request& request, httplib::Response& response)
    {
        std::string reason;
        auto fields = InputChecks::parseBody(request.body, PlistValue::Kind::Dictionary, &reason);
        if (!fields)
            return Router::refuse(response, 400, reason);
        // A missing key and a value that is not a string both read as empty, so a numeric title is
        // refused like an absent one.
        auto text = [&](const char* key) {
            const auto* value = fields->get(key);
            return value && value->isString() ? value->string() : std::string();
        };
        // The values follow the field order of NotificationEntry; as the five texts share a type,
        // a swap would still compile. The id 0 is a placeholder, and the caller is told the id
        // returned below.
        NotificationEntry entry { 0, text("title"), text("origin"), text("date"), text("body"), text("surveyid") };
        if (entry.title.empty())
            return Router::refuse(response, 400, "a notice needs a \"title\"");
        if (entry.date.empty())
            entry.date = ServerStore::nowText();
        auto id = PushHub::addNotificationAndPush(context.store, entry);
        Router::answerPlist(response, PlistValue(PlistDictionary { { "id", std::to_string(id) } }));
    }

} // namespace

// Keeps the order of the entries it is given and needs no store, so it works on any list of them.
PlistValue ServiceRoutes::requestLogValue(const std::vector<RequestLogEntry>& entries)
{
    PlistArray log;
    log.reserve(entries.size());
    for (const auto& entry : entries)
        log.emplace_back(PlistDictionary {
            { "id", PlistValue(static_cast<long long>(entry.id)) },
            { "time", entry.time },
            { "listener", entry.listener },
            { "method", entry.method },
            { "path", entry.path },
            { "query", entry.query },
            { "bodySize", PlistValue(static_cast<long long>(entry.bodySize)) },
            { "status", entry.status },
        });
    return PlistValue(std::move(log));
}

// The device handler captures the context by reference, so the context must outlive the router's
// use of it.
void ServiceRoutes::install(Router& router, ServerContext& context)
{
    // The name may hold no slash and no dot but the one before its extension:
    // "/pictures/van_1.png" captures "van_1.png", while "/pictures/a/b.png" does not match.
    router.get(R"(/pictures/([A-Za-z0-9_-]+\.(?:png|jpg)))", Router::bound(context, picture));
    router.get("/push/wait", Router::bound(context, pushWait));
    router.get("/devserver/requests", Router::bound(context, requestLog));
    router.get("/devserver/device", [&context](const httplib::Request& request, httplib::Response& response) {
        const auto* udid = Router::requireParameter(request, response, "udid");
        if (udid)
            Router::answerPlist(response, context.store.deviceSummary(*udid));
    });
    router.post("/devserver/notifications", Router::bound(context, addNotification));
}

} // namespace veltrane::devserver
