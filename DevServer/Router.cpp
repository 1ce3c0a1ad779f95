/*
 * Registers routes so that a planned fault can delay, replace or alter what a handler answers, and
 * a storage exception becomes a plain 500. Each registration passes through wrap(), which looks up
 * the fault per request and runs the handler between the faults that replace an answer and those
 * that rework one. The static helpers write the response directly; where one gives back nothing,
 * the refusal is already written and the caller just returns.
 */
#include "DevServer/Router.h"

#include "DevServer/InputChecks.h"
#include "Platform/MarkupText.h"

#include <unicode/unistr.h>

#include <cctype>
#include <chrono>

namespace veltrane::devserver {

namespace {

    // The Host header is the client's own text and ends up in links, so a quote, slash or space in
    // it sends the callers to the local address instead. Only characters and length are checked,
    // not the shape of the name.
    bool isPlainHost(const std::string& host)
    {
        if (host.empty() || host.size() > 255)
            return false;
        for (char character : host) {
            // isalnum() is undefined for negative values, which a plain char above 0x7F can be.
            bool allowed = std::isalnum(static_cast<unsigned char>(character)) || character == '.' || character == '-'
                || character == ':' || character == '[' || character == ']';
            if (!allowed)
                return false;
        }
        return true;
    }

} // namespace

// The returned lambda keeps this, so the Router must outlive the server's use of its handlers.
Router::Handler Router::wrap(Handler handler) const
{
    return [this, handler](const httplib::Request& request, httplib::Response& response) {
        std::vector<std::string> queryNames;
        for (const auto& [name, value] : request.params)
            queryNames.push_back(name);
        const Fault* fault = _faults.find(request.method, request.path, queryNames);
        if (fault && fault->kind == Fault::Kind::Delay)
            _shutdown.waitFor(std::chrono::duration<double>(fault->delaySeconds));
        // Garbage and Reset return before the handler runs, so the request has no effect on the
        // store; ServerError lets the handler do its work and changes only the status.
        if (fault && fault->kind == Fault::Kind::Garbage) {
            response.set_content("<html><body>this is not a property list</body></html>", "text/html");
            return;
        }
        if (fault && fault->kind == Fault::Kind::Reset) {
            // Headers go out, then the body stops: the handset sees a broken transfer.
            response.set_chunked_content_provider("application/xml", [](size_t, httplib::DataSink&) { return false; });
            return;
        }
        try {
            handler(request, response);
        } catch (const SqliteError& error) {
            refuse(response, 500, std::string("storage failure: ") + error.what());
            return;
        }
        // Set after the handler, because the answer helpers write their own status and would undo
        // it.
        if (fault && fault->kind == Fault::Kind::ServerError)
            response.status = 500;
        if (fault && fault->kind == Fault::Kind::WrongRoot)
            answerWrongRoot(response);
        if (fault)
            reshape(response, fault->kind);
    };
}

void Router::reshape(httplib::Response& response, Fault::Kind shape)
{
    switch (shape) {
    case Fault::Kind::Bom:
        response.body.insert(0, "\xEF\xBB\xBF");
        break;
    case Fault::Kind::Utf16: {
        auto text = icu::UnicodeString::fromUTF8(response.body);
        // The declaration must agree with the new encoding; 16 is the length of the text searched
        // for, quotes included.
        if (auto declared = text.indexOf(u"encoding=\"UTF-8\""); declared >= 0)
            text.replace(declared, 16, u"encoding=\"UTF-16\"");
        std::string bytes = "\xFF\xFE";
        for (int32_t at = 0; at < text.length(); ++at) {
            char16_t unit = text.charAt(at);
            // Low byte first, to match the FF FE mark: "A" (U+0041) goes out as 41 00.
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        }
        response.set_content(bytes, "application/xml; charset=utf-16");
        break;
    }
    case Fault::Kind::Binary:
        // A body that is no property list, such as a refusal, stays as it is.
        if (auto value = PlistValue::parse(response.body))
            response.set_content(value->toBinary(), "application/octet-stream");
        break;
    case Fault::Kind::TextOk:
        // Even a refusal the handler wrote becomes a success here.
        response.status = 200;
        response.set_content("ok", "text/plain");
        break;
    case Fault::Kind::Empty:
        response.status = 200;
        response.set_content("", "text/plain");
        break;
    case Fault::Kind::NotFoundGoodBody:
        response.status = 404;
        break;
    default:
        break;
    }
}

void Router::answerWrongRoot(httplib::Response& response)
{
    // A body that does not parse is treated like a dictionary and gets an array root;
    // answerPlist() also sets the status to 200.
    auto answer = PlistValue::parse(response.body);
    if (answer && answer->isArray()) {
        PlistDictionary unexpected;
        unexpected.set("unexpected", PlistValue("a dictionary where an array belongs"));
        answerPlist(response, PlistValue(std::move(unexpected)));
    } else {
        answerPlist(response, PlistValue(PlistArray { PlistValue("an array where a dictionary belongs") }));
    }
}

void Router::get(const std::string& pattern, Handler handler)
{
    _server.Get(pattern, wrap(std::move(handler)));
}

void Router::post(const std::string& pattern, Handler handler)
{
    _server.Post(pattern, wrap(std::move(handler)));
}

void Router::postBounded(const std::string& pattern, std::size_t limit, Handler handler)
{
    // The body is read before the code from wrap() runs, so a fault cannot take the place of the
    // size refusal.
    _server.Post(pattern,
        [limit, handler = wrap(std::move(handler))](
            const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
            std::string body;
            bool tooLarge = false;
            bool whole = reader([&](const char* data, size_t length) {
                // Checked before appending, so body never exceeds limit: with a limit of 10 and 8
                // bytes held, a piece of 3 is turned away and a piece of 2 is kept.
                if (body.size() + length > limit) {
                    tooLarge = true;
                    return false;
                }
                body.append(data, length);
                return true;
            });
            if (tooLarge || !whole) {
                // The rest of the body is left unread, so this connection cannot carry another request.
                response.set_header("Connection", "close");
                return refuse(response, 400, tooLarge ? "request body too large" : "the body could not be read");
            }
            // The request is const, so a copy carries the body to the handler, which reads it from
            // request.body.
            httplib::Request withBody = request;
            withBody.body = std::move(body);
            handler(withBody, response);
        });
}

void Router::answerPlist(httplib::Response& response, const PlistValue& value)
{
    answerXml(response, value.toXml());
}

void Router::answerXml(httplib::Response& response, const std::string& xml)
{
    response.status = 200;
    response.set_content(xml, "application/xml; charset=utf-8");
}

void Router::answerHtml(httplib::Response& response, const std::string& html, int status)
{
    response.status = status;
    response.set_content(html, "text/html; charset=utf-8");
}

void Router::refuse(httplib::Response& response, int status, const std::string& message)
{
    response.status = status;
    response.set_content(message + "\n", "text/plain; charset=utf-8");
}

const std::string* Router::requireParameter(
    const httplib::Request& request, httplib::Response& response, const char* name)
{
    auto found = request.params.find(name);
    if (found == request.params.end()) {
        refuse(response, 400, std::string("missing query value \"") + name + "\"");
        return nullptr;
    }
    if (!InputChecks::isValidUtf8(found->second)) {
        refuse(response, 400, std::string("query value \"") + name + "\" is not UTF-8");
        return nullptr;
    }
    // Points into request.params, so it lives only as long as the request.
    return &found->second;
}

std::optional<Router::KnownCode> Router::requireKnownCode(
    ServerStore& store, const httplib::Request& request, httplib::Response& response)
{
    const auto* code = requireParameter(request, response, "code");
    if (!code)
        return std::nullopt;
    auto company = store.companyForCode(*code);
    if (!company) {
        refuse(response, 404, "unknown activation code");
        return std::nullopt;
    }
    return KnownCode { *code, *company };
}

std::string Router::hostName(const httplib::Request& request)
{
    std::string host = request.get_header_value("Host");
    if (!isPlainHost(host))
        return request.local_addr;
    auto closing = host.rfind(']');
    auto colon = host.rfind(':');
    // Only a colon after the bracket starts a port: "[::1]:8080" becomes "[::1]", while "[::1]"
    // stays whole.
    if (colon != std::string::npos && (closing == std::string::npos || colon > closing))
        host.resize(colon);
    // A Host of ":8080" is empty after the cut.
    return host.empty() ? request.local_addr : host;
}

std::string Router::baseUrl(const httplib::Request& request, const char* scheme)
{
    std::string host = request.get_header_value("Host");
    if (!isPlainHost(host))
        host = request.local_addr + ":" + std::to_string(request.local_port);
    return std::string(scheme) + "://" + host;
}

std::string Router::absolute(const httplib::Request& request, const std::string& pathOrUrl)
{
    // An empty path stays empty rather than turning into the bare base URL.
    if (pathOrUrl.empty() || pathOrUrl[0] != '/')
        return pathOrUrl;
    return baseUrl(request) + pathOrUrl;
}

std::string Router::escapeHtml(const std::string& text)
{
    return MarkupText::escaped(text);
}

} // namespace veltrane::devserver
