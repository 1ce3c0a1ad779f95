// The engines' commands against a small loopback server of the test's own.
#include "CliProcess.h"

#include "Platform/PlistValue.h"
#include "Support/LoopbackServer.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace veltrane;
using testsupport::runCli;

namespace {

// Counts matches that do not overlap: the search resumes behind the last hit, so "aa" occurs twice
// in "aaaa", at 0 and 2. The part must not be empty, since its length is what moves the search
// forward.
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class EngineCommandsTest : public ::testing::Test {
protected:
    testsupport::CliOutcome cli(std::vector<std::string> arguments)
    {
        // The home option goes before the command. Each run within a test shares the one home, so
        // a setting stored by one run is there for the next.
        arguments.insert(arguments.begin(), { "--home", _home.path().string() });
        return runCli(arguments);
    }
    testsupport::TemporaryHome _home;
};

} // namespace

TEST_F(EngineCommandsTest, NoticeWhoseDetailIsNotAPropertyListIsNoUsableAnswerButStillRead)
{
    testsupport::LoopbackServer server;
    server.server().Get(
        "/zefa/resource/notificationSurvey", [](const httplib::Request& request, httplib::Response& response) {
            // List and detail share this path; only the id parameter tells them apart, so the list
            // stays good while the detail is HTML.
            if (request.has_param("id"))
                response.set_content("<html>no such notice</html>", "text/html");
            else
                response.set_content(
                    PlistValue(PlistArray { PlistDictionary { { "id", 3 }, { "title", "通知" } } }).toXml(),
                    "text/xml");
        });
    server.start();
    cli({ "settings", "set", "ServerUrl", server.baseUrl() });

    auto opened = cli({ "notifications", "open", "3" });
    EXPECT_EQ(opened.exitCode, 3) << opened.out;
    EXPECT_NE(opened.err.find("no usable answer"), std::string::npos) << opened.err;

    auto list = cli({ "notifications" });
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // Notice 3 is the only one listed, so marking it read in spite of the failed detail brings the
    // unread count to 0.
    EXPECT_NE(list.out.find("read\t3\t通知"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("unread\t0\n"), std::string::npos) << list.out;
}

TEST_F(EngineCommandsTest, MissingServerIsReportedOnceAndExitsOne)
{
    // The first element spells out its type because the loop's element type is deduced from it;
    // the bare braces after it could not supply one. No ServerUrl is set in this home.
    for (std::vector<std::string> command : { std::vector<std::string> { "notifications", "open", "1" },
             { "notifications", "survey", "1" }, { "news" }, { "apps" } }) {
        auto outcome = cli(command);
        EXPECT_EQ(outcome.exitCode, 1) << command.front();
        EXPECT_EQ(occurrences(outcome.err, "error: not joined: no server address"), 1u) << outcome.err;
    }
}
