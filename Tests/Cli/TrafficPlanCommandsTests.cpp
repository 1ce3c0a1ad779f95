// The data plan from the command line: set, show, clear, and the alert a pass prints.
#include "CliProcess.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace veltrane;
using testsupport::runCli;

namespace {

class TrafficPlanCommandsTest : public ::testing::Test {
protected:
    testsupport::CliOutcome cli(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), { "--home", _home.path().string() });
        return runCli(arguments);
    }
    // Writes the counters file afresh with no cellular bytes sent and the given number received,
    // and returns its path for --counters. A second call replaces the first reading.
    std::string counters(std::uint32_t cellularReceived)
    {
        auto path = _home.path() / "counters";
        std::ofstream(path) << "en0 10 10\npdp_ip0 0 " << cellularReceived << "\n";
        return path.string();
    }
    testsupport::TemporaryHome _home;
};

TEST_F(TrafficPlanCommandsTest, PlanIsSetShownAndCleared)
{
    EXPECT_EQ(cli({ "traffic", "plan" }).out, "no data plan\n");
    auto set = cli({ "traffic", "plan", "set", "2GB" });
    EXPECT_EQ(set.exitCode, 0);
    EXPECT_EQ(set.out, "plan\t2GB\n");
    EXPECT_EQ(cli({ "traffic", "plan", "show" }).out, "plan\t2GB\n");

    auto wrong = cli({ "traffic", "plan", "set", "2 parsecs" });
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.err.find("not an amount"), std::string::npos);
    // The refused amount leaves the earlier plan in place.
    EXPECT_EQ(cli({ "traffic", "plan" }).out, "plan\t2GB\n");

    EXPECT_EQ(cli({ "traffic", "plan", "clear" }).out, "no data plan\n");
}

TEST_F(TrafficPlanCommandsTest, PassPrintsEachThresholdOnce)
{
    ASSERT_EQ(cli({ "traffic", "plan", "set", "1000" }).exitCode, 0);
    // One plan and one month run through all four passes. 850 of 1000 bytes is past 80% and
    // alerts; 900 is still in that band and stays silent; 1200 is past 100%. The readings are
    // running totals: added up, 500 and 850 would already be 1350.
    const std::pair<std::uint32_t, const char*> passes[] = {
        { 500, nullptr },
        { 850, "alert: 本月蜂窝数据已用850B，已达套餐1000B的80%\n" },
        { 900, nullptr },
        { 1200, "alert: 本月蜂窝数据已用1.2KB，已达套餐1000B的100%\n" },
    };
    for (const auto& [received, alert] : passes) {
        auto pass = cli({ "traffic", "pass", "--counters", counters(received), "--date", "2025-03-15" });
        EXPECT_EQ(pass.exitCode, 0) << pass.err;
        EXPECT_EQ(pass.out.find("alert:") != std::string::npos, alert != nullptr) << pass.out;
        if (alert) {
            // Without --plist the alert goes to stdout, ahead of whatever else the pass prints.
            EXPECT_TRUE(pass.out.starts_with(alert)) << pass.out;
        }
    }
}

} // namespace
