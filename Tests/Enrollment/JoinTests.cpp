#include "BuildPaths.h"
#include "Core/AppDelegate.h"
#include "Core/DataLoader.h"
#include "Core/SettingsStore.h"
#include "Core/TaskHelper.h"
#include "Enrollment/ActivationModel.h"
#include "Enrollment/EnrollmentCompletion.h"
#include "Enrollment/EnrollmentTasks.h"
#include "Platform/Log.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/RunLoop.h"
#include "Platform/Sandbox.h"
#include "Platform/SystemUrlOpener.h"

#include "Support/LoopbackServer.h"
#include "Support/MainLoopWait.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace veltrane;

// The length is counted neither in bytes nor in characters: ten emoji are 40 bytes, but two UTF-16
// units each, which makes 20, and one more letter makes 21. What the characters are does not
// matter.
TEST(ActivationCode, ExactlyTwentyUtf16UnitsAreAccepted)
{
    struct Case {
        std::string code;
        bool accepted;
    } cases[] = {
        { std::string(20, 'A'), true },
        { std::string(19, 'A'), false },
        { std::string(21, 'A'), false },
        { "!@#$%^&*()_+-=[]{};'", true },
        { "激活码激活码激活码激活码激活码激活码激活", true }, // 20 characters, 60 bytes
        { "😀😀😀😀😀😀😀😀😀😀", true }, // 10 characters, 20 UTF-16 units
        { "😀😀😀😀😀😀😀😀😀😀A", false },
        { "", false },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ActivationModel::isAcceptableCode(testCase.code), testCase.accepted) << testCase.code;
}

// The scheme becomes zefa and any path is dropped, while a port is kept only if one was given.
// Reserved characters are percent-encoded, with a space as %20, so "&" or "#" cannot cut the
// query. The encoded example has 21 characters and still gets an address: the length is not
// checked here.
TEST(ActivationCode, LaunchAddressKeepsHostAndPortAndEncodesTheCode)
{
    std::string plain(20, 'C');
    struct Case {
        const char* cert;
        std::string code;
        std::optional<std::string> address;
    } cases[] = {
        { "http://127.0.0.1:8080", plain, "zefa://127.0.0.1:8080?code=" + plain },
        { "https://mdm.example.com:8443/some/path", plain, "zefa://mdm.example.com:8443?code=" + plain },
        { "http://mdm.example.com", plain, "zefa://mdm.example.com?code=" + plain },
        { "http://[::1]:80", plain, "zefa://[::1]:80?code=" + plain },
        { "http://h:1", "AB&CD#EF=GH ij/k?lmno", "zefa://h:1?code=AB%26CD%23EF%3DGH%20ij%2Fk%3Flmno" },
        { "not an address", plain, std::nullopt },
        { "", plain, std::nullopt },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ActivationModel::launchAddressFor(testCase.cert, testCase.code), testCase.address) << testCase.cert;
}

namespace {

// Runs joins against the shared loader, settings and opener. A join ends with either a failure or
// an opened address, and these two callbacks alone set _finished; a test that joins more than once
// must clear it, and _events, before each round.
class JoinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().bindToCurrentThread();
        SettingsStore::shared().resetForTesting();
        EnrollmentTasks::install();
        // The recording opener keeps the addresses in a list, so no browser starts during a test.
        UrlOpener::setShared(_opener);
        TaskHelper::setRequestTimeoutSeconds(5);
        _completion = EnrollmentCompletion::installInto(*_delegate);
        EnrollmentCompletion::Listener listener;
        listener.progressShown = [this](const std::string& label) { _events.push_back("progress " + label); };
        listener.progressHidden = [this] { _events.push_back("hidden"); };
        listener.failureShown = [this](const std::string& message, double seconds) {
            // The duration is cut to whole seconds and put at the end of the text, so a message
            // shown for 3 seconds is recorded with " 3" after it.
            _events.push_back("failure " + message + " " + std::to_string(static_cast<int>(seconds)));
            _finished = true;
        };
        listener.enrollmentOpened = [this](const std::string& url, bool) {
            _events.push_back("opened " + url);
            _finished = true;
        };
        _completion->setListener(std::move(listener));
    }
    void TearDown() override
    {
        // The listener holds a pointer to this fixture, so outstanding work is finished and its
        // queued callbacks are run before the fixture goes away. The shared opener and the timeout
        // are put back only after that.
        DataLoader::loader().waitUntilIdle();
        RunLoop::main().runPending();
        UrlOpener::setShared(std::make_shared<SystemUrlOpener>());
        TaskHelper::setRequestTimeoutSeconds(30);
        SettingsStore::shared().resetForTesting();
    }

    // The company file and the enrollment file as the stub answers them.
    void serveConfiguration(std::string enrollmentXml, int status = 200)
    {
        _server.server().Get("/zefa/resource/sif", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(PlistValue(PlistDictionary { { "company", "Veltrane" } }).toXml(), "text/xml");
        });
        // The XML and the status are captured by value because the handler outlives this call. The
        // code is recorded as the server decoded it, not as it stood in the address.
        _server.server().Get("/zefa/resource/dmc",
            [this, enrollmentXml, status](const httplib::Request& request, httplib::Response& response) {
                _codesAsked.push_back(request.get_param_value("code"));
                response.status = status;
                response.set_content(enrollmentXml, "text/xml");
            });
    }
    // Builds the part of the enrollment file that the tests need: address and port under
    // dmconfig/dmserver, and the code under dmconfig/activationCode. The port is a PlistValue so
    // that a test can pass text, a number or an empty string.
    static std::string enrollmentFile(PlistValue port, const char* code = "SERVER-ISSUED-CODE")
    {
        PlistDictionary server { { "address", "enroll.example.com" }, { "port", std::move(port) } };
        PlistDictionary activation { { "code", code } };
        return PlistValue(PlistDictionary { { "dmconfig",
                              PlistDictionary { { "dmserver", server }, { "activationCode", activation } } } })
            .toXml();
    }
    // The file name is fixed, so a second call in the same test replaces the first file.
    std::filesystem::path writePListResource(const std::string& cert)
    {
        auto path = _home.path() / "PList.plist";
        PlistValue(PlistDictionary { { "Cert", PlistValue(cert) } }).writeFile(path);
        return path;
    }
    void startJoin()
    {
        _server.start();
        std::string address = "zefa://127.0.0.1:" + std::to_string(_server.port()) + "?code=" + std::string(20, 'J');
        ASSERT_TRUE(_delegate->handleOpenURL(address, AppDelegate::AddressSource::User));
    }
    void waitForCompletion()
    {
        // Runs the main loop on the test's own thread instead of blocking it, so that callbacks
        // queued there can arrive. A timeout leaves only this helper; the test body goes on.
        ASSERT_TRUE(testsupport::runMainLoopUntil([this] { return _finished; }));
    }
    std::vector<std::string> opened() const { return _opener->opened(); }

    testsupport::TemporaryHome _home;
    testsupport::LoopbackServer _server;
    std::shared_ptr<RecordingUrlOpener> _opener = std::make_shared<RecordingUrlOpener>();
    std::shared_ptr<AppDelegate> _delegate = std::make_shared<AppDelegate>();
    std::shared_ptr<EnrollmentCompletion> _completion;
    std::vector<std::string> _events;
    std::vector<std::string> _codesAsked;
    bool _finished = false;
};

} // namespace

TEST_F(JoinTest, TypedCodeJoinsTheCertServerAndOpensTheEnrollmentPage)
{
    serveConfiguration(enrollmentFile("8443"));
    _server.start();
    std::string code = "AB&CD=EF#GH12345678x"; // 20 characters that would cut a raw query
    auto resource = writePListResource(_server.baseUrl());
    auto outcome = ActivationModel::pressSN(
        code,
        [this](
            const std::string& address) { return _delegate->handleOpenURL(address, AppDelegate::AddressSource::User); },
        resource);
    ASSERT_EQ(outcome, ActivationModel::Outcome::HandedOn);
    // Both settings are in place as soon as pressSN returns. They must be checked before the wait,
    // because the finished join replaces the code with an empty text. The code is stored in its
    // encoded form.
    EXPECT_EQ(SettingsStore::shared().string(SettingsKey::ServerUrl), _server.baseUrl());
    EXPECT_EQ(SettingsStore::shared().string(SettingsKey::CodeKey), "AB%26CD%3DEF%23GH12345678x");
    waitForCompletion();
    ASSERT_EQ(_codesAsked.size(), 1u);
    EXPECT_EQ(_codesAsked[0], code); // the server decodes the very code that was typed
    // The complete list is compared, so a second progress message, or an address opened before the
    // progress is hidden, would fail.
    EXPECT_EQ(_events,
        (std::vector<std::string> { "progress 正在下载配置文件", "hidden",
            "opened https://enroll.example.com:8443/zefa/resource/ota/startEnroll?code=SERVER-ISSUED-CODE&os=ios" }));
    EXPECT_EQ(opened(),
        std::vector<std::string> {
            "https://enroll.example.com:8443/zefa/resource/ota/startEnroll?code=SERVER-ISSUED-CODE&os=ios" });
    SettingsStore::shared().resetForTesting(); // as at the next start: the empty code was saved
    EXPECT_EQ(SettingsStore::shared().string(SettingsKey::CodeKey), "");
}

// The three calls stop at different points: a code of 19 characters is ignored although the
// address is good, and a missing file or a text that is no address gives NoCertAddress although
// the code is good.
TEST_F(JoinTest, WrongLengthOrNoCertChangesNothing)
{
    int handled = 0;
    auto count = [&handled](const std::string&) { return ++handled > 0; };
    EXPECT_EQ(ActivationModel::pressSN(std::string(19, 'A'), count, writePListResource("http://h:1")),
        ActivationModel::Outcome::Ignored);
    EXPECT_EQ(ActivationModel::pressSN(std::string(20, 'A'), count, _home.path() / "missing.plist"),
        ActivationModel::Outcome::NoCertAddress);
    EXPECT_EQ(ActivationModel::pressSN(std::string(20, 'A'), count, writePListResource("no address")),
        ActivationModel::Outcome::NoCertAddress);
    EXPECT_EQ(handled, 0);
    // No value at all, unlike the empty text that a finished join leaves behind. The difference
    // counts, because the next start depends on it.
    EXPECT_FALSE(SettingsStore::shared().value(SettingsKey::CodeKey));
}

// Reads the property list in the source tree, so changing the address there means changing it here
// too.
TEST(PListResource, ShippedCertNamesTheDevelopmentServer)
{
    EXPECT_EQ(ActivationModel::certAddress(std::filesystem::path(VELTRANE_SOURCE_DIR) / "Resources" / "PList.plist"),
        "http://127.0.0.1:8080");
}

TEST_F(JoinTest, EnrollmentPortFormsAndAServerErrorStatusWithAGoodBody)
{
    struct Case {
        PlistValue port;
        const char* expected;
    } cases[] = {
        { PlistValue(""), "https://enroll.example.com/zefa/resource/ota/startEnroll?code=SERVER-ISSUED-CODE&os=ios" },
        { PlistValue(9443),
            "https://enroll.example.com:9443/zefa/resource/ota/startEnroll?code=SERVER-ISSUED-CODE&os=ios" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.expected);
        // Without this the second round could pass on the file that the first one stored. Removing
        // a file that does not exist is not an error.
        std::filesystem::remove(_home.documents() / TaskHelper::otaInfoFileName);
        testsupport::LoopbackServer server;
        std::string xml = enrollmentFile(testCase.port);
        server.server().Get("/zefa/resource/sif", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(PlistValue(PlistDictionary {}).toXml(), "text/xml");
        });
        server.server().Get("/zefa/resource/dmc", [xml](const httplib::Request&, httplib::Response& response) {
            response.status = 500; // the status is not looked at: the body is used
            response.set_content(xml, "text/xml");
        });
        server.start();
        // Left at true from the round before, this flag would end the wait at once.
        _finished = false;
        _events.clear();
        ASSERT_TRUE(_delegate->handleOpenURL(
            "zefa://127.0.0.1:" + std::to_string(server.port()) + "?code=" + std::string(20, 'P'),
            AppDelegate::AddressSource::User));
        waitForCompletion();
        ASSERT_FALSE(_events.empty());
        EXPECT_EQ(_events.back(), std::string("opened ") + testCase.expected);
    }
}

// A request that fails at the transport level: the answer is cut short of its announced length.
void answerCutShort(const httplib::Request&, httplib::Response& response)
{
    // Announces 1000 bytes but delivers five, so the client gets a broken transfer rather than a
    // complete answer with an error status.
    response.set_content_provider(1000, "text/xml", [](std::size_t, std::size_t, httplib::DataSink& sink) {
        sink.write("<?xml", 5);
        return false; // abandon the answer half-way
    });
}

// The company file failing alone does not end a join whose enrollment file is good; the
// enrollment file failing does, with one message.
TEST_F(JoinTest, AFailedRequestShowsOneMessageOnlyWhenTheEnrollmentFileFailed)
{
    // The rounds share one home, and their order matters: the first stores a good enrollment file,
    // which is still there when the second fails. So a transfer that breaks off ends the join even
    // though an older file could be read.
    for (const char* failing : { "/zefa/resource/sif", "/zefa/resource/dmc" }) {
        SCOPED_TRACE(failing);
        testsupport::LoopbackServer server;
        std::string good = enrollmentFile("8443");
        for (const char* path : { "/zefa/resource/sif", "/zefa/resource/dmc" }) {
            // Compared as std::string, because two const char pointers would be compared by
            // address.
            if (std::string(path) == failing)
                server.server().Get(path, answerCutShort);
            else
                server.server().Get(path, [good](const httplib::Request&, httplib::Response& response) {
                    response.set_content(good, "text/xml");
                });
        }
        server.start();
        _finished = false;
        _events.clear();
        ASSERT_TRUE(_delegate->handleOpenURL(
            "zefa://127.0.0.1:" + std::to_string(server.port()) + "?code=" + std::string(20, 'F'),
            AppDelegate::AddressSource::User));
        waitForCompletion();
        bool companyOnly = std::string(failing) == "/zefa/resource/sif";
        ASSERT_EQ(_events.size(), 3u);
        EXPECT_EQ(_events[0], "progress 正在下载配置文件");
        EXPECT_EQ(_events[1], "hidden");
        if (companyOnly)
            EXPECT_TRUE(_events[2].starts_with("opened https://enroll.example.com:8443/")) << _events[2];
        else
            EXPECT_EQ(_events[2], "failure 下载配置文件失败，请关闭应用，重新加入系统 3");
        // The code is emptied after a failed join as well as after a good one.
        EXPECT_EQ(SettingsStore::shared().string(SettingsKey::CodeKey), "");
    }
    // The opener's list is not cleared between the rounds, so this is the total of both.
    EXPECT_EQ(opened().size(), 1u) << "only the join whose enrollment file came";

    // At the next start: no activation screen and no new download.
    SettingsStore::shared().resetForTesting();
    // Dropping the settings held in memory makes the new delegate work from what was saved. The
    // empty code found there is enough to keep the activation screen away, even though the last
    // join failed.
    bool activationShown = false;
    AppDelegate restarted;
    restarted.hooks().showActivationScreen = [&activationShown] { activationShown = true; };
    restarted.didFinishLaunchingWithOptions(std::nullopt);
    EXPECT_FALSE(activationShown);
    EXPECT_FALSE(DataLoader::loader().holdsTaskOfType(TaskTypeConfigFiles));
}

TEST_F(JoinTest, UnusableEnrollmentAnswerKeepsTheOlderFile)
{
    // Written once, before both rounds, so the second also shows that the first left the file
    // intact. The answers arrive complete but are not usable: one has an array at its root, the
    // other is JSON. Unlike a broken transfer, this does not fail the join, and the older port
    // 7443 and code are used.
    PlistValue::parse(enrollmentFile("7443", "OLDER-CODE"))->writeFile(_home.documents() / TaskHelper::otaInfoFileName);
    for (const char* body :
        { "<plist version=\"1.0\"><array><string>x</string></array></plist>", "{\"json\": true}" }) {
        SCOPED_TRACE(body);
        testsupport::LoopbackServer server;
        server.server().Get("/zefa/resource/sif", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(PlistValue(PlistDictionary {}).toXml(), "text/xml");
        });
        server.server().Get("/zefa/resource/dmc",
            [body](const httplib::Request&, httplib::Response& response) { response.set_content(body, "text/plain"); });
        server.start();
        _finished = false;
        _events.clear();
        ASSERT_TRUE(_delegate->handleOpenURL(
            "zefa://127.0.0.1:" + std::to_string(server.port()) + "?code=" + std::string(20, 'U'),
            AppDelegate::AddressSource::User));
        waitForCompletion();
        EXPECT_EQ(_events.back(),
            "opened https://enroll.example.com:7443/zefa/resource/ota/startEnroll?code=OLDER-CODE&os=ios");
    }
}

TEST_F(JoinTest, MissingEnrollmentFileFailsAndMissingEntriesStillOpenTheAddressAndSaySo)
{
    // No file, so no host: a failed join, and no hostless address for the browser.
    _completion->taskFinished(Result());
    EXPECT_TRUE(opened().empty());

    // Clears earlier lines, so that the one found below must come from the next call.
    Log::clearRecentLines();
    PlistValue(
        PlistDictionary { { "dmconfig", PlistDictionary { { "dmserver", PlistDictionary { { "address", "h" } } } } } })
        .writeFile(_home.documents() / TaskHelper::otaInfoFileName);
    _completion->taskFinished(Result());
    // A missing port is left out together with its colon, whereas a missing code keeps its empty
    // "code=" parameter.
    EXPECT_EQ(opened(), std::vector<std::string> { "https://h/zefa/resource/ota/startEnroll?code=&os=ios" });
    auto lines = Log::recentLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
        [](const auto& line) { return line.find("dmconfig/activationCode/code") != std::string::npos; }));

    PlistValue(
        PlistDictionary { { "dmconfig", PlistDictionary { { "dmserver", PlistDictionary { { "address", "h" } } } } } })
        .writeFile(_home.documents() / TaskHelper::otaInfoFileName);
    auto address = EnrollmentCompletion::enrollmentAddress();
    EXPECT_EQ(address.url, "https://h/zefa/resource/ota/startEnroll?code=&os=ios");
    // Each gap is named by its full path in the file, the port before the code.
    EXPECT_EQ(address.missing, (std::vector<std::string> { "dmconfig/dmserver/port", "dmconfig/activationCode/code" }));
}

TEST_F(JoinTest, EnrollmentAddressGoesThroughTheOpenerThatRefusesOtherSchemes)
{
    // The enrollment page is always https, which the desktop opener hands on; anything else is
    // refused before any program starts.
    EXPECT_TRUE(
        SystemUrlOpener::isAllowedScheme("https://enroll.example.com/zefa/resource/ota/startEnroll?code=C&os=ios"));
    // open() returns false for a refused scheme. The https address above is put only to the scheme
    // check, so that nothing is launched.
    EXPECT_FALSE(SystemUrlOpener().open("file:///etc/passwd"));
}
