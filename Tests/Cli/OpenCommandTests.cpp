// veltrane-cli open against the development server, with a stand-in for the desktop's opener on
// PATH that notes every address it is handed.
#include "CliProcess.h"

#include "Support/DevServerProcess.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace veltrane;
using testsupport::runCli;

namespace {

// Puts a script named xdg-open in front of the real one and reads back what it wrote. Everything
// lives in the temporary home, and the changed PATH lasts for one test.
class OpenCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto bin = _home.path() / "bin";
        std::filesystem::create_directories(bin);
        // The script appends, so several openings would show as several lines instead of hiding
        // one another.
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\" >> '" << openedPath().string() << "'\n";
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        // Copied before PATH is changed, because setenv may invalidate the pointer that getenv
        // returned.
        _savedPath = path ? path : "";
        ::setenv("PATH", (bin.string() + ":" + _savedPath).c_str(), 1);
        _server.start(_home.path() / "server");
    }
    void TearDown() override { ::setenv("PATH", _savedPath.c_str(), 1); }

    std::filesystem::path openedPath() const { return _home.path() / "opened.txt"; }
    // The stand-in runs on after the command has exited: wait (bounded) for its note.
    std::string openedOnceWritten() const
    {
        // Up to 500 waits of 20 ms, about ten seconds. If nothing is written by then the result is
        // empty and the caller's comparison fails.
        for (int attempt = 0; attempt < 500 && opened().empty(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return opened();
    }
    std::string opened() const
    {
        // A file that was never created reads as empty text, which is how "nothing was opened"
        // looks to the tests.
        std::ifstream file(openedPath());
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    testsupport::CliOutcome cli(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), { "--home", _home.path().string() });
        return runCli(arguments);
    }
    std::string launchAddress() const
    {
        // The launch address carries the server's host and port as well as the code, so no
        // ServerUrl has to be set beforehand.
        return "zefa://127.0.0.1:" + std::to_string(_server.ports().http) + "?code=DEMO0000000000000001";
    }

    testsupport::TemporaryHome _home;
    testsupport::DevServerProcess _server;
    std::string _savedPath;
};

} // namespace

TEST_F(OpenCommandTest, NoBrowserJoinsAndPrintsTheEnrollmentAddressWithoutOpeningIt)
{
    auto quiet = cli({ "open", launchAddress(), "--no-browser" });
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_NE(quiet.out.find("startEnroll?code=DEMO0000000000000001"), std::string::npos) << quiet.out;
    EXPECT_EQ(opened(), "") << "no browser was started";

    auto withBrowser = cli({ "open", launchAddress() });
    EXPECT_EQ(withBrowser.exitCode, 0) << withBrowser.err;
    // The line end is kept in the cut, because echo writes one after the address in the script's
    // file.
    auto address = withBrowser.out.substr(0, withBrowser.out.find('\n') + 1);
    EXPECT_TRUE(address.starts_with("https://")) << withBrowser.out;
    EXPECT_EQ(openedOnceWritten(), address) << "the printed address went to the browser";
}
