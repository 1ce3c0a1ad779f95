#pragma once

#include "Platform/Error.h"
#include "Platform/HttpCancellation.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::string body;
    double timeoutSeconds = 30;
    // Extra header lines ("Name: value"); the system's own requests leave this empty.
    std::vector<std::string> headers;
    // A larger body ends the exchange with an error; 0: the client's own ceiling.
    std::size_t maximumBodyBytes = 0;
    // Refuses to talk to a loopback or link-local address, whatever name led there (a redirect, a
    // name that resolves to 127.0.0.1): for addresses a server's page names.
    bool refuseLocalPeers = false;
};

struct HttpResponse {
    long status = 0;
    std::string body;
};

// Either a response (any status code) or a transport error in the client's words (TransportFailure).
struct HttpResult {
    std::optional<HttpResponse> response;
    std::optional<Error> error;
    bool succeeded() const { return response.has_value(); }
};

// HTTP on libcurl. send() blocks the calling worker; sendAsync() runs the exchange on a small pool
// and calls `completion` on the main run loop.
class HttpClient {
public:
    using Completion = std::function<void(const HttpResult&)>;

    static HttpResult send(const HttpRequest& request);
    // The same, ended with an error as soon as `cancellation` is cancelled (from any thread).
    static HttpResult send(const HttpRequest& request, HttpCancellation& cancellation);
    static void sendAsync(HttpRequest request, Completion completion);
    static HttpResult get(const std::string& url, double timeoutSeconds = 30);
    static HttpResult post(const std::string& url, std::string body, double timeoutSeconds = 30);

    // Waits until every asynchronous exchange has finished (their completions are posted).
    static void waitForAsyncIdle();
    // Whether an asynchronous exchange is still on its way (scripted runs wait for it).
    static bool hasAsyncWork();
};

} // namespace veltrane
