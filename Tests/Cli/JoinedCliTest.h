#pragma once

#include "CliProcess.h"

#include "Support/DevServerProcess.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrane::testsupport {

// veltrane-cli in a fresh home whose ServerUrl points at a development server of the test's own.
class JoinedCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _server.start(_home.path() / "server");
        ASSERT_EQ(cli({ "settings", "set", "ServerUrl", _server.baseUrl() }).exitCode, 0);
    }
    CliOutcome cli(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), { "--home", _home.path().string() });
        return runCli(arguments);
    }
    // The server's request log for one path, as its admin command prints it.
    std::string requestsTo(const std::string& path)
    {
        return DevServerProcess::runToEnd(
            { "admin", "--data", (_home.path() / "server").string(), "list-requests", "--path", path })
            .output;
    }

    TemporaryHome _home;
    DevServerProcess _server;
};

} // namespace veltrane::testsupport
