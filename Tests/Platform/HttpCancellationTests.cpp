/*
 * Cancels an HTTP exchange while the server is deliberately holding its request, then shows that
 * the same cancellation object also refuses a later send. A promise signals that the request has
 * arrived, and a flag with a condition variable keeps the handler waiting until the end.
 */
#include "Platform/HttpClient.h"

#include "Support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

using namespace veltrane;

TEST(HttpCancellation, EndsAnExchangeTheServerHoldsAndRefusesNewOnes)
{
    testsupport::LoopbackServer loopback;
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    std::promise<void> arrived;
    loopback.server().Get("/hold", [&](const httplib::Request&, httplib::Response& response) {
        arrived.set_value();
        std::unique_lock guard(lock);
        released.wait(guard, [&] { return release; });
        response.set_content("late", "text/plain");
    });
    loopback.start();

    HttpCancellation cancellation;
    auto exchange = std::async(std::launch::async, [&] {
        // The limit of 300 seconds is far longer than the test should take, so a quick end comes
        // from the cancellation and not from a timeout.
        return HttpClient::send(HttpRequest { "GET", loopback.baseUrl() + "/hold", {}, 300, {} }, cancellation);
    });
    // Waiting for the handler makes sure the cancellation hits an exchange under way, not one yet
    // to start.
    arrived.get_future().wait();
    cancellation.cancel();
    // The answer comes back while the server still holds the request: the exchange did not wait for it.
    HttpResult result = exchange.get();
    EXPECT_FALSE(result.succeeded());
    ASSERT_TRUE(result.error);

    HttpResult refused
        = HttpClient::send(HttpRequest { "GET", loopback.baseUrl() + "/hold", {}, 300, {} }, cancellation);
    EXPECT_FALSE(refused.succeeded());
    {
        std::lock_guard guard(lock);
        // Lets the held handler return, so the server has no request left waiting when it shuts
        // down.
        release = true;
    }
    released.notify_all();
}
