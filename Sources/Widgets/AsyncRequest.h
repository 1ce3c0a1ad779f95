#pragma once

#include "Platform/Error.h"

#include <memory>
#include <optional>
#include <string>

namespace veltrane {

class AsyncRequest;

// Told on the main thread how an asynchronous GET ended. Not owned by the request.
class AsyncRequestDelegate {
public:
    virtual ~AsyncRequestDelegate() = default;
    // An answer arrived (any status); read it from the request.
    virtual void requestDone(AsyncRequest& request) = 0;
    // The exchange failed before an answer (no connection, time-out).
    virtual void requestWentWrong(AsyncRequest& request) = 0;
};

// One asynchronous GET with the HTTP client's defaults. The exchange runs off the main thread; the
// delegate hears of it on the main run loop, unless it is gone by then.
class AsyncRequest {
public:
    static std::shared_ptr<AsyncRequest> startGet(std::string url, std::weak_ptr<AsyncRequestDelegate> delegate);

    // How long an exchange may take before it counts as failed: the HTTP client's default, which
    // tests that stage a stalled server shorten.
    static double timeoutSeconds();
    static void setTimeoutSeconds(double seconds);

    const std::string& url() const { return _url; }
    bool isFinished() const { return _finished; }
    long responseStatusCode() const { return _status; }
    const std::string& responseString() const { return _body; }
    const std::optional<Error>& error() const { return _error; }

    explicit AsyncRequest(std::string url)
        : _url(std::move(url))
    {
    }

private:
    std::string _url;
    bool _finished = false;
    long _status = 0;
    std::string _body;
    std::optional<Error> _error;
};

} // namespace veltrane
