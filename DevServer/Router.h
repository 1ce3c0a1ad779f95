#pragma once

#include "DevServer/FaultPlan.h"
#include "DevServer/ServerStore.h"
#include "DevServer/ShutdownLatch.h"
#include "Platform/PlistValue.h"

#include <httplib.h>

#include <functional>
#include <optional>
#include <string>

namespace veltrane::devserver {

// Registers handlers on one listener, with the staged faults and storage failures handled in one
// place, and the small answer helpers every handler uses.
class Router {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    Router(httplib::Server& server, const FaultPlan& faults, ShutdownLatch& shutdown)
        : _server(server)
        , _faults(faults)
        , _shutdown(shutdown)
    {
    }

    void get(const std::string& pattern, Handler handler);
    void post(const std::string& pattern, Handler handler);
    // A POST whose body is counted while it is read, whatever its transfer encoding, and refused
    // (400, connection closed) once past `limit` bytes.
    void postBounded(const std::string& pattern, std::size_t limit, Handler handler);

    // A handler that calls `function(context, request, response)`.
    template <typename Context, typename Function> static Handler bound(Context& context, Function function)
    {
        return [&context, function](const httplib::Request& request, httplib::Response& response) {
            function(context, request, response);
        };
    }

    static void answerPlist(httplib::Response& response, const PlistValue& value);
    static void answerXml(httplib::Response& response, const std::string& xml);
    static void answerHtml(httplib::Response& response, const std::string& html, int status = 200);
    // A plain-text refusal: 400 for malformed input, 404 for unknown ids and codes. The body is
    // never a property list, so the handset treats it as no answer.
    static void refuse(httplib::Response& response, int status, const std::string& message);
    // Replaces a property-list answer with one whose root is the other kind (a staged fault).
    static void answerWrongRoot(httplib::Response& response);
    // The same answer in another shape a server may give it.
    static void reshape(httplib::Response& response, Fault::Kind shape);
    // A required query value that is valid UTF-8; refuses (400) and gives nothing otherwise.
    static const std::string* requireParameter(
        const httplib::Request& request, httplib::Response& response, const char* name);
    struct KnownCode {
        std::string code; // decoded, as issued
        std::string company;
    };
    // The `code` query value and the company it belongs to; refuses (400, or 404 for a code we did
    // not issue) and gives nothing otherwise.
    static std::optional<KnownCode> requireKnownCode(
        ServerStore& store, const httplib::Request& request, httplib::Response& response);
    // The host the handset used to reach us, without the port.
    static std::string hostName(const httplib::Request& request);
    // "http://host:port" as the handset reached us, for addresses inside answers.
    static std::string baseUrl(const httplib::Request& request, const char* scheme = "http");
    // A server path ("/pictures/x.png") made absolute for the handset; full addresses stay.
    static std::string absolute(const httplib::Request& request, const std::string& pathOrUrl);
    static std::string escapeHtml(const std::string& text);

private:
    Handler wrap(Handler handler) const;

    httplib::Server& _server;
    const FaultPlan& _faults;
    ShutdownLatch& _shutdown;
};

} // namespace veltrane::devserver
