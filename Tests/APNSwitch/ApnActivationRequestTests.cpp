/*
 * Checks the activation request's fixed address and timeout, then counts real requests at a local
 * HTTP server. The test runs the main loop until the handler's atomic counter reaches the expected
 * number.
 */
#include "APNSwitch/ApnActivationRequest.h"

#include "Support/LoopbackServer.h"
#include "Support/MainLoopWait.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace veltrane;

TEST(ApnActivationRequest, DefaultEndpointIsPort8007AndTheFixedPath)
{
    EXPECT_EQ(ApnActivationRequest::defaultEndpoint(), "http://127.0.0.1:8007/pages/ApnSata/activeApn.do");
    EXPECT_EQ(ApnActivationRequest::timeoutSeconds, 3.0);
}

TEST(ApnActivationRequest, OneLoadSendsOnePlainGetWhoseAnswerIsIgnored)
{
    testsupport::LoopbackServer loopback;
    std::atomic<int> requests = 0;
    // The handler never writes this value, so the empty text expected at the end also proves that
    // it ran.
    std::string query = "unset";
    loopback.server().Get(
        "/pages/ApnSata/activeApn.do", [&](const httplib::Request& request, httplib::Response& response) {
            query = request.params.empty() ? "" : "params";
            response.status = 500;
            // Raised last, so that query is already written when the test sees the new count.
            ++requests;
        });
    loopback.start();
    ApnActivationRequest request(loopback.baseUrl() + ApnActivationRequest::endpointPath);
    request.getNumberByThread();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return requests == 1; }));
    request.getNumberByThread();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return requests == 2; }));
    EXPECT_EQ(query, "");
}
