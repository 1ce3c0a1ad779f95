// `news|apps|notifications --cached`: what the last fetch brought, printed with the server gone.
#include "CliProcess.h"

#include "Support/DevServerProcess.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <map>

using namespace veltrane;
using testsupport::runCli;

namespace {

// Each command runs as a separate process, so what one fetched reaches the next only through the
// files under the shared --home folder.
class CachedFeedCommandsTest : public ::testing::Test {
protected:
    testsupport::CliOutcome cli(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), { "--home", _home.path().string() });
        return runCli(arguments);
    }
    testsupport::TemporaryHome _home;
};

TEST_F(CachedFeedCommandsTest, EachFeedPrintsWhatTheLastFetchBroughtOnceTheServerIsGone)
{
    const std::vector<std::string> feeds = { "news", "apps", "notifications" };
    for (const auto& feed : feeds) {
        // Before any fetch, asking for the kept copy is exit 3 with a message, not an empty
        // success. No server address is set yet, so --cached does not need one.
        auto nothingYet = cli({ feed, "--cached" });
        EXPECT_EQ(nothingYet.exitCode, 3) << feed;
        EXPECT_NE(nothingYet.err.find("kept yet"), std::string::npos) << nothingYet.err;
    }

    testsupport::DevServerProcess server;
    server.start(_home.path() / "server");
    ASSERT_EQ(cli({ "settings", "set", "ServerUrl", server.baseUrl() }).exitCode, 0);
    std::map<std::string, std::string> fresh;
    for (const auto& feed : feeds) {
        auto fetched = cli({ feed });
        ASSERT_EQ(fetched.exitCode, 0) << feed << ": " << fetched.err;
        fresh[feed] = fetched.out;
    }
    server.stop();

    for (const auto& feed : feeds) {
        SCOPED_TRACE(feed);
        // The plain command does not fall back on the kept copy: it fails with 1. The identical
        // output below therefore has to come from what the earlier fetch left in the home.
        EXPECT_EQ(cli({ feed }).exitCode, 1); // the server is gone
        auto cached = cli({ feed, "--cached" });
        EXPECT_EQ(cached.exitCode, 0) << cached.err;
        EXPECT_EQ(cached.out, fresh[feed]);
    }
}

} // namespace
