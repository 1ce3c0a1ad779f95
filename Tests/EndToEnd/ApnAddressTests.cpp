// Profiles of APNs whose names hold characters with a meaning in addresses: the published address
// escapes them, so curl and a real browser both fetch the profile itself.
#include "APNSwitch/ApnStore.h"
#include "APNSwitch/ProfilePublisher.h"

#include "APNSwitch/ApnTestSupport.h"
#include "APNSwitch/ChildProcess.h"
#include "APNSwitch/HeadlessChromium.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace veltrane;

namespace {

// The status stays text because it is what curl prints; it is "000" when no response arrived.
struct Fetched {
    std::string status;
    std::string body;
};

// curl as a user would run it on the printed address.
Fetched curlFetch(const std::string& address, const std::filesystem::path& work)
{
    std::filesystem::create_directories(work);
    // The body goes to a file, which leaves standard output with the status code alone.
    testsupport::ChildProcess curl(
        { "curl", "--silent", "--output", (work / "body").string(), "--write-out", "%{http_code}", address }, work);
    // Must come before both reads, since curl prints the code only after the transfer ends.
    curl.wait(60);
    return { curl.standardOutput(), testsupport::fileContents(work / "body") };
}

// The order of the members matters: each is initialised from those above it, the publisher from
// the port base and the store from the home and the publisher.
class ApnAddressTest : public ::testing::Test {
protected:
    testsupport::TemporaryHome home;
    testsupport::RecordingOpenerScope opener;
    int base = testsupport::freePublishingPortBase();
    ProfilePublisher publisher { base };
    ApnStore store { home.documents(), ProfileGenerator(), publisher };
};

TEST_F(ApnAddressTest, NamesWithAddressCharactersArePublishedEscapedAndFetchedWhole)
{
    struct Case {
        const char* apn;
        const char* escaped;
    };
    // '#' would start a fragment and '?' a query, cutting the path short, and a bare '%' would
    // read as the start of an escape. In "net%232" the escape is "%23" and the last 2 belongs to
    // the name. The final case shows that a dot stays as it is.
    const Case cases[] = {
        { "net#2", "net%232" },
        { "a?b=c", "a%3Fb%3Dc" },
        { "50%off", "50%25off" },
        { "my apn", "my%20apn" },
        { "公网", "%E5%85%AC%E7%BD%91" },
        { "plain.example", "plain.example" },
    };
    int port = base;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.apn);
        ASSERT_TRUE(store.saveNewRecord(ApnListKind::Intranet, ApnInfo { "d", each.apn, "", "", "NO", "", "0" }));
        auto result = store.openInternetFile(ApnListKind::Intranet, each.apn, true);
        ASSERT_EQ(result.outcome, ApnStore::SwitchOutcome::Switched);
        EXPECT_EQ(
            result.publishedAddress, "http://127.0.0.1:" + std::to_string(port) + "/" + each.escaped + ".mobileconfig");
        // A directory for each port keeps the body of an earlier case from passing for this one.
        auto fetched = curlFetch(result.publishedAddress, home.path() / ("curl-" + std::to_string(port)));
        EXPECT_EQ(fetched.status, "200");
        // On disk the profile keeps the unescaped name; only the address is escaped.
        EXPECT_EQ(
            fetched.body, testsupport::fileContents(home.documents() / (std::string(each.apn) + ".mobileconfig")));
        // The shared publisher moves up two ports with each profile, so the six cases use base to
        // base + 10.
        port += 2;
    }
}

TEST_F(ApnAddressTest, ChromiumDownloadsTheProfileOfAnApnWithAHash)
{
    auto chromium = testsupport::chromiumOnPath();
    if (!chromium)
        GTEST_SKIP() << "no chromium on PATH";
    ASSERT_TRUE(store.saveNewRecord(ApnListKind::Internet, ApnInfo { "d", "net#2 x", "", "", "NO", "", "0" }));
    auto result = store.openInternetFile(ApnListKind::Internet, "net#2 x", true);
    ASSERT_EQ(result.outcome, ApnStore::SwitchOutcome::Switched);

    testsupport::HeadlessChromium browser(*chromium, home.path() / "browser");
    // The browser has to save under the decoded name, with the hash and the space back in place.
    auto downloaded = browser.download(result.publishedAddress, "net#2 x.mobileconfig");
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(*downloaded, testsupport::fileContents(home.documents() / "net#2 x.mobileconfig"));
}

} // namespace
