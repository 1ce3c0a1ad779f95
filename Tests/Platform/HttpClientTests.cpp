/*
 * Exercises HttpClient against servers on the loopback address: what counts as success, what is
 * sent, where an asynchronous completion runs and how transport failures are worded. An HTTP error
 * status is still a successful exchange with a response, while a failed transport gives an error
 * with domain, description and detail. Smaller tests cover the encoding of query values and the
 * URL schemes handed to the desktop.
 */
#include "Platform/HttpClient.h"
#include "Platform/Log.h"
#include "Platform/NetworkInfo.h"
#include "Platform/PlistValue.h"
#include "Platform/RunLoop.h"
#include "Platform/SystemUrlOpener.h"
#include "Platform/TransportFailure.h"
#include "Platform/UrlEncoding.h"

#include "Support/LoopbackServer.h"
#include "Support/MainLoopWait.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

using namespace veltrane;

TEST(HttpClient, GetReturnsBodyWhateverTheStatus)
{
    testsupport::LoopbackServer loopback;
    loopback.server().Get("/fail", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("body of a failure", "text/plain");
    });
    loopback.start();
    auto result = HttpClient::get(loopback.baseUrl() + "/fail");
    // A status of 500 is still an answer; succeeded speaks of the exchange, not of what the server
    // thought of it.
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.response->status, 500);
    EXPECT_EQ(result.response->body, "body of a failure");
}

TEST(HttpClient, PostSendsTheBodyExactlyWithNoHeaderOfOurs)
{
    testsupport::LoopbackServer loopback;
    std::string received;
    httplib::Headers headers;
    loopback.server().Post("/in", [&](const httplib::Request& request, httplib::Response&) {
        received = request.body;
        headers = request.headers;
    });
    loopback.start();
    std::string body(5000, 'x');
    // Characters that form encoding would change, so an altered body would not compare equal.
    body += "<0a1b 2c3d>";
    ASSERT_TRUE(HttpClient::post(loopback.baseUrl() + "/in", body).succeeded());
    EXPECT_EQ(received, body);
    // REMOTE_ADDR and the other names in capitals are added by the server library on receipt.
    // Anything else, such as a Content-Type or Expect header that curl can add to a POST by
    // itself, fails the test.
    for (const auto& [name, value] : headers)
        EXPECT_TRUE(name == "Host" || name == "Accept" || name == "Content-Length" || name == "REMOTE_ADDR"
            || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            << name << ": " << value;
}

TEST(HttpClient, RefusedConnectionGivesTheClientsError)
{
    int port = 0;
    {
        // Started and destroyed at once to learn a port number that nobody listens on any more.
        testsupport::LoopbackServer closed;
        closed.start();
        port = closed.port();
    }
    auto result = HttpClient::get("http://127.0.0.1:" + std::to_string(port) + "/", 5);
    ASSERT_FALSE(result.succeeded());
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, "curl");
    EXPECT_FALSE(result.error->description.empty());
}

TEST(HttpClient, AsyncCompletionRunsOnTheMainLoop)
{
    RunLoop::main().bindToCurrentThread();
    testsupport::LoopbackServer loopback;
    loopback.server().Get(
        "/a", [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
    loopback.start();
    bool done = false;
    bool onMain = false;
    HttpClient::sendAsync(HttpRequest { "GET", loopback.baseUrl() + "/a", {}, 5, {} }, [&](const HttpResult& result) {
        // Recorded inside the callback, since that is the one place where the running thread can
        // be seen.
        onMain = RunLoop::main().isCurrentThread();
        done = result.succeeded() && result.response->body == "ok";
    });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return done; }));
    EXPECT_TRUE(onMain);
}

TEST(UrlEncoding, QueryValuesStayOneValue)
{
    // Left as they are, "&" would begin another parameter, "=" would split name from value and "#"
    // would end the query.
    EXPECT_EQ(UrlEncoding::encodeQueryValue("a&b=c #d"), "a%26b%3Dc%20%23d");
    EXPECT_EQ(UrlEncoding::encodeQueryValue("中"), "%E4%B8%AD");
    // The flag turns "+" into a space. The cut-off "%2" at the end has one digit too few and stays
    // as written.
    EXPECT_EQ(UrlEncoding::decode("%E4%B8%AD+x%2", true), "中 x%2");
}

TEST(SystemUrlOpener, OnlyDesktopSchemesAreHandedOn)
{
    // The scheme is compared without regard to case, as "HTTPS" shows.
    for (auto url : { "http://a", "HTTPS://a", "itms-services://?x", "tel:123", "sms:1", "mailto:a@b" })
        EXPECT_TRUE(SystemUrlOpener::isAllowedScheme(url)) << url;
    for (auto url : { "file:///etc/passwd", "javascript:alert(1)", "zefa://h", "", "noscheme" })
        EXPECT_FALSE(SystemUrlOpener::isAllowedScheme(url)) << url;
}

// A failed exchange is told in the client's own words, whatever the library said; the library's
// text (ports, timings, its own terms) goes to the log and the error's detail only.
TEST(TransportFailure, EachFailureIsToldInTheClientsWordsWithTheDetailInTheLog)
{
    testsupport::TemporaryHome home;
    testsupport::LoopbackServer plain;
    std::promise<void> released;
    // A shared future can be copied into the handler and waited on by more than one request.
    auto stalled = released.get_future().share();
    plain.server().Get("/stall", [stalled](const httplib::Request&, httplib::Response&) { stalled.wait(); });
    plain.start();
    int closedPort = 0;
    {
        testsupport::LoopbackServer closed;
        closed.start();
        closedPort = closed.port();
    }
    struct Case {
        const char* name;
        std::string url;
        const char* sentence;
    };
    // The cases need no outside server: the port is closed, the handler stalls past the limit of
    // 0.5 seconds, ".invalid" is a reserved ending that does not resolve, and a plain HTTP server
    // cannot complete a TLS handshake.
    const std::vector<Case> cases = {
        { "refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/", TransportFailure::refused },
        { "timed out", plain.baseUrl() + "/stall", TransportFailure::timedOut },
        { "name not found", "http://no-such-host.invalid/", TransportFailure::hostNotFound },
        { "TLS refused", "https://127.0.0.1:" + std::to_string(plain.port()) + "/", TransportFailure::insecure },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so the detail found below was logged by this request.
        Log::clearRecentLines();
        auto result = HttpClient::get(c.url, 0.5);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain, "curl");
        EXPECT_EQ(result.error->description, c.sentence);
        EXPECT_FALSE(result.error->detail.empty());
        auto lines = Log::recentLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
            [&](const std::string& line) { return line.find(result.error->detail) != std::string::npos; }));
    }
    // Frees the stalled handler, which would otherwise keep its server from shutting down.
    released.set_value();

    // Without any network, a server elsewhere cannot be the reason; one on this machine still is.
    PlistValue(PlistDictionary { { "reachability", "none" } }).writeFile(home.path() / NetworkInfo::stagingFileName);
    // The same address gave hostNotFound above; the staged reachability of "none" is what changes
    // the sentence.
    EXPECT_EQ(HttpClient::get("http://no-such-host.invalid/", 0.5).error->description, TransportFailure::noNetwork);
    EXPECT_EQ(HttpClient::get(cases[0].url, 0.5).error->description, TransportFailure::refused);
}
