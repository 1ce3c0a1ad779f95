#include "Widgets/AsyncRequest.h"

#include "Platform/HttpClient.h"

namespace veltrane {

std::shared_ptr<AsyncRequest> AsyncRequest::startGet(std::string url, std::weak_ptr<AsyncRequestDelegate> delegate)
{
    auto request = std::make_shared<AsyncRequest>(url);
    HttpRequest exchange;
    exchange.url = std::move(url);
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
