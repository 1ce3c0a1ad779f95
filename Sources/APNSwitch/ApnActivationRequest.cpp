#include "APNSwitch/ApnActivationRequest.h"

#include "Platform/HttpClient.h"
#include "Platform/RunLoop.h"

#include <thread>

namespace veltrane {

std::string ApnActivationRequest::defaultEndpoint()
{
    return std::string("http://") + VELTRANE_APN_ACTIVATION_HOST + ":" + std::to_string(endpointPort) + endpointPath;
}

ApnActivationRequest::ApnActivationRequest(std::string endpoint)
    : _endpoint(std::move(endpoint))
{
}

void ApnActivationRequest::getNumberByThread() const
{
    // The thread holds its own copy of the address: the screen that asked may be gone by then.
    std::thread([endpoint = _endpoint] { RunLoop::main().post([endpoint] { sendTo(endpoint); }); }).detach();
}

void ApnActivationRequest::GetPhoneNumber() const
{
    sendTo(_endpoint);
}

void ApnActivationRequest::sendTo(const std::string& endpoint)
{
    HttpRequest request;
    request.method = "GET";
    request.url = endpoint;
    request.timeoutSeconds = timeoutSeconds;
    HttpClient::sendAsync(std::move(request), [](const HttpResult&) {});
}

} // namespace veltrane
