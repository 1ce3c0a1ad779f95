/*
 * Checks the yearly summary, a property list with one array of four reals per month, and its
 * upload. A pass of the detector updates the file of the current year and then, if a server
 * address is set, posts that file in the background; the outcome comes back over the main loop and
 * ends in the log. The tests compare the file on disk, what a loopback server received, the logged
 * lines and the notifications of the pass.
 */
#include "TrafficTestFixture.h"

#include "Platform/DeviceIdentity.h"
#include "Platform/HttpClient.h"
#include "Support/LoopbackServer.h"
#include "Support/MainLoopWait.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace veltrane::testsupport {
namespace {

    // Reads in binary so that comparisons are byte for byte; a file that cannot be opened gives an
    // empty string.
    std::string fileText(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // What was logged, one entry a line, without the line ends.
    std::vector<std::string> loggedLines()
    {
        std::vector<std::string> lines;
        for (auto line : Log::recentLines()) {
            // Strips any run of line ends, so a line can be compared with plain text whichever
            // ending it was logged with.
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    // The arguments follow the order in the file: Wi-Fi received, Wi-Fi sent, cellular received,
    // cellular sent. That is not the order of setSums, which takes sent first.
    PlistValue reals(double a, double b, double c, double d)
    {
        return PlistArray { PlistValue(a), PlistValue(b), PlistValue(c), PlistValue(d) };
    }

    TEST_F(TrafficTest, JanuarySummaryOfANewYearHoldsTheYearAndTheMonthOnly)
    {
        _now = middleOf(2026, 1);
        // Sent 1 and received 2 on Wi-Fi, sent 3 and received 4294967295 on cellular come out as
        // 2, 1, 4294967295, 3.
        _counters->setSums(1, 2, 3, 4294967295u);
        makeDetector()->updateStates();

        auto summary = PlistValue::readFile(FlowDataDetector::yearSummaryPath("2026"));
        ASSERT_TRUE(summary && summary->isDictionary());
        // Received before sent, Wi-Fi before cellular; the full 32-bit range survives as a real.
        PlistDictionary expected { { "year", "2026" }, { "01", reals(2, 1, 4294967295.0, 3) } };
        EXPECT_EQ(summary->dictionary(), expected);
        // The element type is checked by itself, since the type and not just the number must be
        // real.
        EXPECT_TRUE(summary->get("01")->array()[0].isReal());
        // The summary is an XML property list, whereas the fixture writes its ledger files as
        // binary.
        EXPECT_TRUE(fileText(FlowDataDetector::yearSummaryPath("2026")).starts_with("<?xml version=\"1.0\""));
    }

    TEST_F(TrafficTest, SummaryReplacesItsMonthAndKeepsTheOthers)
    {
        // An earlier file without "year": the key is only set when the file is made.
        PlistDictionary earlier { { "02", reals(9, 9, 9, 9) }, { "03", reals(8, 8, 8, 8) } };
        ASSERT_TRUE(PlistValue(earlier).writeFile(FlowDataDetector::yearSummaryPath("2025")));
        auto detector = makeDetector();
        _counters->setSums(10, 20, 30, 40);
        detector->updateStates();
        // The second pass is in the same month, so its totals replace the first ones: Wi-Fi
        // received is 25 in the file, not 20 + 25 = 45. The entry for February has to survive both
        // passes.
        _counters->setSums(15, 25, 35, 45);
        detector->updateStates();

        auto summary = PlistValue::readFile(FlowDataDetector::yearSummaryPath("2025"));
        ASSERT_TRUE(summary);
        PlistDictionary expected { { "02", reals(9, 9, 9, 9) }, { "03", reals(25, 15, 45, 35) } };
        EXPECT_EQ(summary->dictionary(), expected);
    }

    TEST_F(TrafficTest, UnreadableSummaryIsLeftAloneAndNotPosted)
    {
        LoopbackServer server;
        int posts = 0;
        server.server().Post("/zefa/resource/traffic", [&](const httplib::Request&, httplib::Response& response) {
            ++posts;
            response.set_content("ok", "text/plain");
        });
        server.start();
        // With a server running and its address set, a post that does not happen can be put down
        // to the unreadable file alone.
        SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(server.baseUrl()));
        std::filesystem::create_directories(_home.documents());
        {
            // XML cut off in the middle of a key, so the file exists but cannot be parsed.
            std::ofstream(FlowDataDetector::yearSummaryPath("2025")) << "<plist><dict><key>";
        }

        auto detector = makeDetector();
        // A direct call reports the failure; the pass after it meets the same file and must still
        // run to its end.
        EXPECT_FALSE(detector->saveItemToCurrentYear("2025-03", allCounters("2025-03", 1)));
        detector->updateStates();

        EXPECT_EQ(fileText(FlowDataDetector::yearSummaryPath("2025")), "<plist><dict><key>");
        // Read straight after the pass, so it shows that no post was begun, not merely that one
        // has finished.
        EXPECT_EQ(detector->postsInFlight(), 0u);
        EXPECT_EQ(deliveredNotifications(), (std::vector<bool> { false, true }));
        EXPECT_EQ(posts, 0);
    }

    // Adds a loopback server that records what is posted to it. The address is not put into the
    // settings here: a test calls setServer before its pass, or leaves it out to see a pass
    // without one.
    class TrafficPostTest : public TrafficTest {
    protected:
        void SetUp() override
        {
            TrafficTest::SetUp();
            _server.server().Post(
                "/zefa/resource/traffic", [this](const httplib::Request& request, httplib::Response& response) {
                    // The handler runs on a thread of the server, so the test takes the same lock
                    // before it reads the recorded requests.
                    std::lock_guard guard(_lock);
                    _bodies.push_back(request.body);
                    _queries.push_back(request.get_param_value("os") + " " + request.get_param_value("udid"));
                    _contentTypes.push_back(request.get_header_value("Content-Type"));
                    response.set_content("received", "text/plain");
                });
            _server.start();
        }

        void setServer(const std::string& url)
        {
            SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(url));
            SettingsStore::shared().save();
        }

        LoopbackServer _server;
        std::mutex _lock;
        std::vector<std::string> _bodies, _queries, _contentTypes;
    };

    TEST_F(TrafficPostTest, PassPostsTheYearFileAsStored)
    {
        setServer(_server.baseUrl());
        auto detector = makeDetector();
        _counters->setSums(10, 20, 30, 40);
        detector->updateStates();
        // The post goes on after updateStates returns, and its completion needs the main loop, so
        // the loop is run until the count falls to zero.
        ASSERT_TRUE(runMainLoopUntil([&] { return detector->postsInFlight() == 0; }));

        std::lock_guard guard(_lock);
        ASSERT_EQ(_bodies.size(), 1u);
        EXPECT_EQ(_bodies[0], fileText(FlowDataDetector::yearSummaryPath("2025")));
        EXPECT_EQ(_queries[0], "ios " + DeviceIdentity::uniqueIdentifier());
        // The request carries no Content-Type header at all.
        EXPECT_EQ(_contentTypes[0], "");
        auto lines = loggedLines();
        auto success = std::find(lines.begin(), lines.end(), "Success");
        ASSERT_NE(success, lines.end());
        // The answer's text must be the very next entry after "Success"; this check keeps the line
        // below from reading past the end.
        ASSERT_NE(success + 1, lines.end());
        EXPECT_EQ(*(success + 1), "received");
    }

    TEST_F(TrafficPostTest, TransportFailureIsLoggedOnly)
    {
        // The port is noted before the server stops. Nothing listens there afterwards, so the
        // connection fails without any outside host.
        int closedPort = _server.port();
        _server.stop();
        setServer("http://127.0.0.1:" + std::to_string(closedPort));
        auto detector = makeDetector();
        detector->updateStates();
        ASSERT_TRUE(runMainLoopUntil([&] { return detector->postsInFlight() == 0; }));

        auto lines = loggedLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Failed"), lines.end());
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "Success"), lines.end());
        // A failed upload leaves the pass itself untouched: both notifications arrive as they do
        // after a successful one.
        EXPECT_EQ(deliveredNotifications(), (std::vector<bool> { false, true }));
    }

    TEST_F(TrafficPostTest, NoServerAddressPostsNothing)
    {
        auto detector = makeDetector();
        detector->updateStates();
        EXPECT_EQ(detector->postsInFlight(), 0u);
        // The summary is written whether or not there is a server to send it to.
        EXPECT_TRUE(std::filesystem::exists(FlowDataDetector::yearSummaryPath("2025")));
        // Lets any request under way finish first, so that an empty list means that none was sent.
        HttpClient::waitForAsyncIdle();
        RunLoop::main().runPending();
        std::lock_guard guard(_lock);
        EXPECT_TRUE(_bodies.empty());
    }

} // namespace
} // namespace veltrane::testsupport
