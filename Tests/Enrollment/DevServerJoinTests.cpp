// The whole join and the carrier report against a real veltrane-devserver on loopback.
#include "Core/AppDelegate.h"
#include "Core/DataLoader.h"
#include "Core/SettingsStore.h"
#include "Core/TaskHelper.h"
#include "Enrollment/ActivationModel.h"
#include "Enrollment/DeviceInfoReporter.h"
#include "Enrollment/EnrollmentCompletion.h"
#include "Enrollment/EnrollmentTasks.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/RunLoop.h"
#include "Platform/Sandbox.h"
#include "Platform/SystemUrlOpener.h"

#include "Support/DevServerProcess.h"
#include "Support/MainLoopWait.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

using namespace veltrane;

namespace {

// Joins run through process-wide objects (settings, loader, main loop and opener), so the fixture
// resets or replaces them before each test and puts the real opener back afterwards.
class DevServerJoinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Completions run on the main loop, so it must belong to the thread on which the tests
        // wait.
        RunLoop::main().bindToCurrentThread();
        SettingsStore::shared().resetForTesting();
        EnrollmentTasks::install();
        UrlOpener::setShared(_opener);
        _server.start(_home.path() / "server");
        _completion = EnrollmentCompletion::installInto(*_delegate);
        EnrollmentCompletion::Listener listener;
        // Both callbacks write into this fixture, so none may still be pending when it is
        // destroyed; TearDown sees to that.
        listener.failureShown = [this](const std::string& message, double) { _failure = message; };
        listener.enrollmentOpened = [this](const std::string& url, bool) { _enrollment = url; };
        _completion->setListener(std::move(listener));
    }
    void TearDown() override
    {
        // The loader finishes first and the loop then runs what it has posted. In the reverse
        // order, a late completion could stay queued and run after the fixture is gone.
        DataLoader::loader().waitUntilIdle();
        RunLoop::main().runPending();
        UrlOpener::setShared(std::make_shared<SystemUrlOpener>());
        SettingsStore::shared().resetForTesting();
    }
    ActivationModel::Outcome typeCode(const std::string& code)
    {
        auto resource = _home.path() / "PList.plist";
        // Written before the code is entered, and only now, because the address of the dev server
        // is known once it has started. "Cert" is what points the activation at it.
        PlistValue(PlistDictionary { { "Cert", PlistValue(_server.baseUrl()) } }).writeFile(resource);
        return ActivationModel::pressSN(
            code,
            [this](const std::string& address) {
                return _delegate->handleOpenURL(address, AppDelegate::AddressSource::User);
            },
            resource);
    }
    void waitForCompletion()
    {
        // Either outcome ends the wait, so a refused join does not run into the time limit. A
        // failed ASSERT here leaves only this helper, and the test itself goes on.
        ASSERT_TRUE(testsupport::runMainLoopUntil([this] { return _enrollment || _failure; }));
    }

    // Declared first and so destroyed last, after the server whose directory lies inside it.
    testsupport::TemporaryHome _home;
    testsupport::DevServerProcess _server;
    std::shared_ptr<RecordingUrlOpener> _opener = std::make_shared<RecordingUrlOpener>();
    std::shared_ptr<AppDelegate> _delegate = std::make_shared<AppDelegate>();
    std::shared_ptr<EnrollmentCompletion> _completion;
    // Optional, so that a callback that never came differs from one that brought an empty text.
    std::optional<std::string> _enrollment;
    std::optional<std::string> _failure;
};

} // namespace

TEST_F(DevServerJoinTest, TypedDemoCodeEndsOnTheServersHttpsEnrollmentPage)
{
    // HandedOn says only that the code was passed on; whether the join succeeds is known after the
    // wait.
    ASSERT_EQ(typeCode("DEMO0000000000000001"), ActivationModel::Outcome::HandedOn);
    waitForCompletion();
    // The message is evaluated only when the assertion fails, so an empty optional is not
    // dereferenced.
    ASSERT_FALSE(_failure) << *_failure;
    // The page is on the server's TLS port, which is why the address is built from that port and
    // not from the base address stored as ServerUrl.
    std::string expected = "https://127.0.0.1:" + std::to_string(_server.ports().tls)
        + "/zefa/resource/ota/startEnroll?code=DEMO0000000000000001&os=ios";
    EXPECT_EQ(_enrollment, expected);
    EXPECT_EQ(_opener->opened(), std::vector<std::string> { expected });
    EXPECT_EQ(SettingsStore::shared().string(SettingsKey::ServerUrl), _server.baseUrl());
    EXPECT_EQ(SettingsStore::shared().string(SettingsKey::CodeKey), "");
    auto company = PlistValue::readFile(_home.documents() / TaskHelper::companyInfoFileName);
    ASSERT_TRUE(company && company->isDictionary());

    // The address the browser would open is the server's enrollment page, over TLS (its
    // certificate is the dev server's own, so this loopback check does not verify it).
    httplib::SSLClient browser("127.0.0.1", _server.ports().tls);
    browser.enable_server_certificate_verification(false);
    auto page = browser.Get("/zefa/resource/ota/startEnroll?code=DEMO0000000000000001&os=ios");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
}

TEST_F(DevServerJoinTest, UnknownCodeFailsTheJoinWritesNoFilesAndOpensNothing)
{
    // The server refuses the code: the download fails saying why, no file is written, no address
    // reaches the browser, and the handset is unjoined again, ready for another code.
    ASSERT_EQ(typeCode("UNKNOWN0000000000000"), ActivationModel::Outcome::HandedOn);
    waitForCompletion();
    // Checks the full text shown to the user, including the HTTP status the server gave.
    EXPECT_EQ(
        _failure, EnrollmentCompletion::refusedMessage(std::string(TaskHelper::codeRefusedMessage) + "（HTTP 404）"));
    EXPECT_FALSE(_enrollment);
    EXPECT_TRUE(_opener->opened().empty());
    EXPECT_FALSE(std::filesystem::exists(_home.documents() / TaskHelper::otaInfoFileName));
    EXPECT_FALSE(std::filesystem::exists(_home.documents() / TaskHelper::companyInfoFileName));
    // Asks for the value itself, so the key has to be absent; an empty string left behind would
    // fail.
    EXPECT_FALSE(SettingsStore::shared().value(SettingsKey::CodeKey));
    EXPECT_FALSE(SettingsStore::shared().value(SettingsKey::ServerUrl));
}

TEST_F(DevServerJoinTest, CarrierReportIsAccepted)
{
    EnrollmentTasks::install();
    // No join runs in this test, so the server address is set by hand.
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(_server.baseUrl()));
    // The quotes inside the carrier name are the point: unescaped, they would end the JSON string
    // early and the server could not parse the body. The codes are strings, which keeps both zeros
    // of "00".
    PlistValue(PlistDictionary { { "carrierName", "中国\"移动\"" }, { "mobileCountryCode", "460" },
                   { "mobileNetworkCode", "00" }, { "isoCountryCode", "cn" } })
        .writeFile(Sandbox::home() / TelephonyNetworkInfo::carrierFileName);
    auto report = DeviceInfoReporter::detectAndPostDeviceInfo();
    EXPECT_EQ(report.status, DeviceInfoReporter::Status::Sent);
    EXPECT_EQ(report.httpStatus, 200); // the server parsed the body as a JSON object
}
