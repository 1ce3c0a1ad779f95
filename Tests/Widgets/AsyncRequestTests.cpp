/*
 * Checks how an asynchronous GET reports back. The request runs in the background and its outcome
 * is delivered through the main loop, which the fixture binds to the test's thread, so a test must
 * keep that loop running until the delegate has been called. An answer leads to requestDone and a
 * transport failure to requestWentWrong; a delegate released in the meantime is passed over.
 */
#include "Platform/HttpClient.h"
#include "Platform/RunLoop.h"
#include "Support/LoopbackServer.h"
#include "Support/MainLoopWait.h"
#include "Widgets/AsyncRequest.h"

#include <gtest/gtest.h>

#include <thread>

namespace veltrane {
namespace {

    // Counts the calls and keeps what the last one brought. The fields need no lock as long as the
    // callbacks arrive on the main thread, which is also the test's.
    class RecordingRequestDelegate : public AsyncRequestDelegate {
    public:
        void requestDone(AsyncRequest& request) override
        {
            // Set anew in each callback, so a later check speaks of the latest call and not of an
            // earlier one.
            onMainThread = RunLoop::main().isCurrentThread();
            status = request.responseStatusCode();
            body = request.responseString();
            ++done;
        }
        void requestWentWrong(AsyncRequest& request) override
        {
            onMainThread = RunLoop::main().isCurrentThread();
            failure = request.error();
            ++wrong;
        }
        int done = 0;
        int wrong = 0;
        bool onMainThread = false;
        long status = 0;
        std::string body;
        std::optional<Error> failure;
    };

    class AsyncRequestTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            RunLoop::main().bindToCurrentThread();
            RunLoop::main().reset();
            server.server().Get("/addressbook", [](const httplib::Request&, httplib::Response& response) {
                // A status other than 200 shows that the server's own code is passed on and that
                // 202 counts as an answer.
                response.status = 202;
                response.set_content("<plist/>", "text/xml");
            });
            server.start();
        }
        void TearDown() override
        {
            // Requests still under way are waited for before the loop is reset, so that none of
            // them can queue a callback for the next test.
            HttpClient::waitForAsyncIdle();
            RunLoop::main().reset();
        }
        testsupport::LoopbackServer server;
    };

    TEST_F(AsyncRequestTest, AnswerAndFailureReachTheDelegateOnTheMainThread)
    {
        auto delegate = std::make_shared<RecordingRequestDelegate>();
        auto request = AsyncRequest::startGet(server.baseUrl() + "/addressbook", delegate);
        // Waits for either outcome, so an unexpected failure ends the wait and shows in the checks
        // below.
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return delegate->done + delegate->wrong > 0; }));
        EXPECT_EQ(delegate->done, 1);
        EXPECT_TRUE(delegate->onMainThread);
        EXPECT_EQ(delegate->status, 202);
        EXPECT_EQ(delegate->body, "<plist/>");
        EXPECT_TRUE(request->isFinished());

        // A server that was started and stopped leaves an address where nothing listens.
        testsupport::LoopbackServer closed;
        closed.start();
        std::string gone = closed.baseUrl() + "/addressbook";
        closed.stop();
        // The returned request is dropped, yet the delegate must still hear of the failure: a
        // running request does not depend on its caller holding it.
        AsyncRequest::startGet(gone, delegate);
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return delegate->wrong > 0; }));
        EXPECT_TRUE(delegate->onMainThread);
        ASSERT_TRUE(delegate->failure.has_value());
        EXPECT_FALSE(delegate->failure->description.empty());
    }

    TEST_F(AsyncRequestTest, ADelegateThatIsGoneHearsNothing)
    {
        auto delegate = std::make_shared<RecordingRequestDelegate>();
        auto request = AsyncRequest::startGet(server.baseUrl() + "/addressbook", delegate);
        // Watches the delegate without keeping it alive. The test still holds the request at the
        // end, so a strong reference inside it would keep this from expiring.
        std::weak_ptr<RecordingRequestDelegate> watch = delegate;
        delegate.reset();
        // The request has to finish even though nobody is left to be told.
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return request->isFinished(); }));
        EXPECT_TRUE(watch.expired());
    }

} // namespace
} // namespace veltrane
