#pragma once

#include <string>

namespace veltrane {

// The one request the APN home screen sends each time its view loads: a GET of the activation
// endpoint whose answer nobody reads. Failures of any kind are silent.
class ApnActivationRequest {
public:
    static constexpr int endpointPort = 8007;
    static constexpr const char* endpointPath = "/pages/ApnSata/activeApn.do";
    static constexpr double timeoutSeconds = 3.0;

    // The endpoint fixed at build time.
    static std::string defaultEndpoint();

    explicit ApnActivationRequest(std::string endpoint = defaultEndpoint());

    const std::string& endpoint() const { return _endpoint; }
    // Starts a short-lived thread that only schedules GetPhoneNumber() on the main thread.
    void getNumberByThread() const;
    // Starts the asynchronous request; main thread.
    void GetPhoneNumber() const;

private:
    static void sendTo(const std::string& endpoint);

    std::string _endpoint;
};

} // namespace veltrane
