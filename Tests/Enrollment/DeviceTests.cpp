/*
 * Checks what the client tells the management server about its device: a machine identifier and
 * screen size become family, model and display, and carrier data becomes one JSON line. The first
 * tests call static functions with fixed input. The CarrierReportTest tests go the whole way: a
 * carrier file in a temporary home is read by a DataLoader task, posted to a loopback server and
 * compared with what arrived there. Settings and the screen size are shared by the whole process,
 * so they are reset once a test is done with them.
 */
#include "Core/DataLoader.h"
#include "Core/SettingsStore.h"
#include "Enrollment/DeviceInfoReporter.h"
#include "Enrollment/EnrollmentTasks.h"
#include "Enrollment/GBDeviceInfo.h"
#include "Platform/RunLoop.h"
#include "Platform/Sandbox.h"

#include "Support/LoopbackServer.h"
#include "Support/MainLoopWait.h"
#include "Support/TaskResultWaiter.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <mutex>

using namespace veltrane;

// The last two numbers are single characters read at fixed places: the first after the family name
// and the one two places on. "iPhone5,2" gives 5 and 2, while "iPhone10,3" gives "1" and ",", and
// the comma counts as 0. A known family with an unlisted model keeps its family and gets model 0;
// the family match is case-sensitive.
TEST(GBDeviceInfo, MachineIdentifiersNameFamilyAndModel)
{
    struct Case {
        const char* machine;
        DeviceDetails expected; // display left at 2 (the 320 x 480 screen of every case)
    } cases[] = {
        { "iPhone3,1", { 4, DeviceFamilyiPhone, 2, 3, 1 } },
        { "iPhone1,1", { 1, DeviceFamilyiPhone, 2, 1, 1 } },
        { "iPhone1,2", { 2, DeviceFamilyiPhone, 2, 1, 2 } },
        { "iPhone1,3", { 0, DeviceFamilyiPhone, 2, 1, 3 } },
        { "iPhone5,2", { 6, DeviceFamilyiPhone, 2, 5, 2 } },
        { "iPhone6,1", { 0, DeviceFamilyiPhone, 2, 6, 1 } },
        { "iPhone10,3", { 0, DeviceFamilyiPhone, 2, 1, 0 } }, // single characters: "1" and ","
        { "iPhone", { 0, DeviceFamilyiPhone, 2, 0, 0 } },
        { "iPad3,4", { 9, DeviceFamilyiPad, 2, 3, 4 } },
        { "iPad5,1", { 0, DeviceFamilyiPad, 2, 5, 1 } },
        { "iPod5,1", { 15, DeviceFamilyiPod, 2, 5, 1 } },
        { "iPod1,1", { 11, DeviceFamilyiPod, 2, 1, 1 } },
        { "x86_64", { 0, DeviceFamilyUnknown, 2, 0, 0 } },
        { "iphone3,1", { 0, DeviceFamilyUnknown, 2, 0, 0 } },
        { "", { 0, DeviceFamilyUnknown, 2, 0, 0 } },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(GBDeviceInfo::deviceDetailsFor(testCase.machine, { 320, 480 }), testCase.expected)
            << testCase.machine;
}

// Width and height must match exactly and in this order: 768 x 1024 gives 1, but the same screen
// turned to 1024 x 768 gives 0, as does a size that is not known.
TEST(GBDeviceInfo, DisplayFollowsTheScreenSize)
{
    struct Case {
        MainScreen::Size screen;
        int display;
    } cases[]
        = { { { 768, 1024 }, 1 }, { { 320, 480 }, 2 }, { { 320, 568 }, 3 }, { { 1024, 768 }, 0 }, { { 375, 667 }, 0 } };
    for (const auto& testCase : cases)
        EXPECT_EQ(GBDeviceInfo::deviceDetailsFor("iPhone3,1", testCase.screen).display, testCase.display);

    // The size set here is global, and deviceDetails() picks it up without an argument. It must be
    // reset before the next check and before other tests run.
    MainScreen::setBoundsSize({ 320, 568 });
    EXPECT_EQ(GBDeviceInfo::deviceDetails().display, DeviceDisplayiPhone4);
    MainScreen::resetBoundsSize();
    // The machine string depends on the computer running the test, so the expected model is
    // computed from the same string instead of being written out.
    EXPECT_EQ(GBDeviceInfo::deviceDetails().model,
        GBDeviceInfo::deviceDetailsFor(GBDeviceInfo::rawSystemInfoString(), MainScreen::boundsSize()).model);
}

TEST(CarrierBody, NoSimGivesFourEmptyValuesInTheFixedOrder)
{
    // The whole text is compared, not the parsed object, because the order of the keys is part of
    // what is checked.
    EXPECT_EQ(DeviceInfoReporter::carrierBody(std::nullopt),
        R"({"carrierName":"","isoCountryCode":"","mobileCountryCode":"","type":"carrierInfo","mobileNetworkCode":""})");
    // Carrier is filled in the order name, country code, network code, ISO code, which differs
    // from the order in the body, so two swapped fields would show up here.
    EXPECT_EQ(DeviceInfoReporter::carrierBody(Carrier { "中国移动", "460", "00", "cn" }),
        R"({"carrierName":"中国移动","isoCountryCode":"cn","mobileCountryCode":"460","type":"carrierInfo","mobileNetworkCode":"00"})");
}

TEST(CarrierBody, QuotesAndBackslashesStayInsideTheirValue)
{
    std::string body = DeviceInfoReporter::carrierBody(Carrier { "A\"B\\C\n", "4\"6", "0", "c\"n" });
    EXPECT_EQ(body.find('\n'), std::string::npos); // still one line
    // ordered_json keeps the keys as they were written, so begin() below really is the first key
    // of the text.
    auto parsed = nlohmann::ordered_json::parse(body);
    // Four values plus "type". A quote that ended its value early would break the parse or change
    // this count.
    ASSERT_EQ(parsed.size(), 5u);
    EXPECT_EQ(parsed["carrierName"], "A\"B\\C\n");
    EXPECT_EQ(parsed["mobileCountryCode"], "4\"6");
    EXPECT_EQ(parsed["isoCountryCode"], "c\"n");
    EXPECT_EQ(parsed.begin().key(), "carrierName");
    // Bytes that are not UTF-8 do not fail the report.
    EXPECT_NO_THROW(nlohmann::json::parse(DeviceInfoReporter::carrierBody(Carrier { "\xff\xfe", "", "", "" })));
}

namespace {

// Each test gets its own home, server and loader, while the settings and the main run loop belong
// to the process. The server address is left unset, so a test that expects a post has to store it
// first.
class CarrierReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().bindToCurrentThread();
        SettingsStore::shared().resetForTesting();
        EnrollmentTasks::install();
        // The handler runs on a thread of the server, hence the lock around both lists. It is
        // registered before start(), so no request can arrive without it.
        _server.server().Post(
            "/zefa/resource/deviceinfo", [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard guard(_lock);
                _bodies.push_back(request.body);
                _queries.push_back(request.get_param_value("udid"));
                response.status = 500; // ignored
            });
        _server.start();
    }
    void TearDown() override
    {
        // The order matters: the loader has to be idle before the callbacks it queued can be
        // drained, and only then may the settings go. No request may still be running afterwards,
        // since the lists and the lock are destroyed before the server.
        _loader.waitUntilIdle();
        RunLoop::main().runPending();
        SettingsStore::shared().resetForTesting();
    }
    void writeCarrierFile(const std::string& xml)
    {
        std::ofstream(Sandbox::home() / TelephonyNetworkInfo::carrierFileName) << xml;
    }
    // Runs one type-10 task through the loader and waits for its finish.
    Result runReport()
    {
        return testsupport::TaskResultWaiter::run([this](auto waiter) { _loader.detectAndPostDeviceInfo(waiter); });
    }
    // Returns a copy made under the lock, so callers can look at it while the server is still
    // running.
    std::vector<std::string> bodies()
    {
        std::lock_guard guard(_lock);
        return _bodies;
    }

    testsupport::TemporaryHome _home;
    testsupport::LoopbackServer _server;
    DataLoader _loader { DataLoader::Startup::Quiet };
    std::mutex _lock;
    std::vector<std::string> _bodies;
    std::vector<std::string> _queries;
};

} // namespace

TEST_F(CarrierReportTest, PostsTheCarrierOfTheCarrierFile)
{
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(_server.baseUrl()));
    writeCarrierFile(R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
        <key>carrierName</key><string>中国"联通"</string><key>mobileCountryCode</key><string>460</string>
        <key>isoCountryCode</key><string>cn</string></dict></plist>)");
    Result result = runReport();
    EXPECT_TRUE(result.isNothing());
    ASSERT_EQ(bodies().size(), 1u);
    // The missing network code reads as the empty text.
    EXPECT_EQ(bodies()[0],
        R"({"carrierName":"中国\"联通\"","isoCountryCode":"cn","mobileCountryCode":"460","type":"carrierInfo","mobileNetworkCode":""})");
    // Sent means that an HTTP answer came back, whatever its status: the 500 of the handler is
    // recorded but is not a failure.
    EXPECT_EQ(DeviceInfoReporter::lastReport().status, DeviceInfoReporter::Status::Sent);
    EXPECT_EQ(DeviceInfoReporter::lastReport().httpStatus, 500);
}

TEST_F(CarrierReportTest, UnreadableCarrierFileCountsAsNoSim)
{
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(_server.baseUrl()));
    writeCarrierFile("not a property list");
    EXPECT_FALSE(TelephonyNetworkInfo::subscriberCellularProvider());
    runReport();
    ASSERT_EQ(bodies().size(), 1u);
    // The report is still posted, with the same body as for a device without a SIM.
    EXPECT_EQ(bodies()[0], DeviceInfoReporter::carrierBody(std::nullopt));
}

TEST_F(CarrierReportTest, NothingIsSentWithoutAServerAndFailuresAreQuiet)
{
    EXPECT_TRUE(runReport().isNothing());
    EXPECT_EQ(DeviceInfoReporter::lastReport().status, DeviceInfoReporter::Status::NoServerAddress);
    EXPECT_TRUE(bodies().empty());

    // Starting a server and letting it go yields a port on which nothing listens, so the
    // connection itself fails. Both halves of this test return the same empty result; only
    // lastReport() tells them apart.
    int closedPort = 0;
    {
        testsupport::LoopbackServer closed;
        closed.start();
        closedPort = closed.port();
    }
    SettingsStore::shared().setValue(
        SettingsKey::ServerUrl, PlistValue("http://127.0.0.1:" + std::to_string(closedPort)));
    EXPECT_TRUE(runReport().isNothing());
    EXPECT_EQ(DeviceInfoReporter::lastReport().status, DeviceInfoReporter::Status::TransportFailed);
}
