/*
 * Runs a GET through HttpClient and records its outcome in a shared request object before telling
 * the delegate. The delegate is held weakly, so a listener that has gone is skipped while the
 * request still keeps its result.
 */
#include "Widgets/AsyncRequest.h"

#include "Platform/HttpClient.h"

#include <atomic>

namespace veltrane {

namespace {
    // Shared by all requests and read once at each start, so a change does not affect exchanges
    // already under way.
    std::atomic<double> exchangeTimeoutSeconds { HttpRequest {}.timeoutSeconds };
}

double AsyncRequest::timeoutSeconds()
{
    return exchangeTimeoutSeconds.load();
}
void AsyncRequest::setTimeoutSeconds(double seconds)
{
    exchangeTimeoutSeconds.store(seconds);
}

std::shared_ptr<AsyncRequest> AsyncRequest::startGet(std::string url, std::weak_ptr<AsyncRequestDelegate> delegate)
{
    // Copies the address first, because the exchange then takes the string by move.
    auto request = std::make_shared<AsyncRequest>(url);
    HttpRequest exchange;
    exchange.url = std::move(url);
    exchange.timeoutSeconds = timeoutSeconds();
    // The completion keeps the request alive until the delegate has read it.
    HttpClient::sendAsync(std::move(exchange), [request, delegate](const HttpResult& result) {
        request->_finished = true;
        if (result.response) {
            request->_status = result.response->status;
            request->_body = result.response->body;
        } else {
            request->_error = result.error;
        }
        auto listener = delegate.lock();
        if (!listener)
            return;
        if (result.response)
            listener->requestDone(*request);
        else
            listener->requestWentWrong(*request);
    });
    return request;
}

} // namespace veltrane
