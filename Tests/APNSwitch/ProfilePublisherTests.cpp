/*
 * Publishes profiles with ProfilePublisher on real loopback ports and asks for them over HTTP,
 * checking what is served, for how long and on which port. openSafari() starts or takes over a
 * server and passes its address to the URL opener, which a recording one replaces here, so no
 * browser starts. fetch() then plays the browser. Ports advance by two with each publication, so
 * the tests work out where a server listens from the base port.
 */
#include "APNSwitch/ProfilePublisher.h"

#include "APNSwitch/ApnTestSupport.h"
#include "Platform/AtomicFile.h"
#include "Platform/Log.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <httplib.h>

using namespace veltrane;

namespace {

// The status of a GET of `path` exactly as given (no client-side normalising), and its body.
std::pair<int, std::string> fetch(int port, const std::string& path, std::string* contentType = nullptr)
{
    httplib::Client client("127.0.0.1", port);
    // Paths go out unencoded, so the server itself has to deal with forms such as %2e%2e.
    client.set_url_encode(false);
    client.set_connection_timeout(5);
    auto result = client.Get(path.c_str());
    // Status 0 means that no HTTP answer came, as when nothing listens, while a listening server
    // that refuses gives 404. contentType stays untouched in this case.
    if (!result)
        return { 0, "" };
    if (contentType)
        *contentType = result->get_header_value("Content-Type");
    return { result->status, result->body };
}

bool logged(const std::string& prefix)
{
    auto lines = Log::recentLines();
    return std::any_of(lines.begin(), lines.end(), [&](auto& line) { return line.starts_with(prefix); });
}

class ProfilePublisherTest : public ::testing::Test {
protected:
    // The order of these members matters: base must exist before publisher is built from it, and
    // publisher is destroyed first, while the recording opener and the home are still in place.
    testsupport::TemporaryHome home;
    testsupport::RecordingOpenerScope opener;
    // With the default of four steps, base, base + 2 and so on up to base + 8 were free when
    // drawn.
    int base = testsupport::freePublishingPortBase();
    ProfilePublisher publisher { base };

    void SetUp() override
    {
        ASSERT_TRUE(AtomicFile::write(home.documents() / "ravelo.mobileconfig", "<plist>profile bytes</plist>\n"));
        ASSERT_TRUE(AtomicFile::write(home.documents() / "Settings.plist", "<plist/>"));
        ASSERT_TRUE(AtomicFile::write(home.documents() / "internet_ravelo", "dαraveloβγλNOμν0"));
        ASSERT_TRUE(AtomicFile::write(home.path() / "secret.mobileconfig", "outside the documents"));
        // The link and the folder carry the right extension, so a check of the name alone would
        // let them through.
        std::filesystem::create_symlink(home.path() / "secret.mobileconfig", home.documents() / "link.mobileconfig");
        std::filesystem::create_directory(home.documents() / "folder.mobileconfig");
    }
};

} // namespace

TEST(ProfilePublisherPort, StartsAt32345AndStepsByTwoEvenForTheSameFile)
{
    testsupport::TemporaryHome home;
    testsupport::RecordingOpenerScope opener;
    ProfilePublisher publisher;
    EXPECT_EQ(publisher.openSafari("ravelo.mobileconfig"), "http://127.0.0.1:32345/ravelo.mobileconfig");
    EXPECT_EQ(publisher.openSafari("ravelo.mobileconfig"), "http://127.0.0.1:32347/ravelo.mobileconfig");
    EXPECT_EQ(opener.opened().size(), 2u);
    // publishingPort() is the port the next publication will try, not the one last used: after
    // 32345 and 32347 it is 32349.
    EXPECT_EQ(publisher.publishingPort(), 32349);
}

TEST(ProfilePublisherPort, WrapsToTheFirstPortPastTheLastPortNumber)
{
    testsupport::TemporaryHome home;
    testsupport::RecordingOpenerScope opener;
    ProfilePublisher publisher(65533);
    publisher.openSafari("a.mobileconfig");
    EXPECT_EQ(publisher.openSafari("a.mobileconfig"), "http://127.0.0.1:65535/a.mobileconfig");
    // After 65533 and 65535 the next step would be 65537, which is no port, so the sequence
    // returns to the port given to the constructor and not to 32345.
    EXPECT_EQ(publisher.publishingPort(), 65533);
}

TEST_F(ProfilePublisherTest, ServesOnlyRegularProfilesOfTheDocumentsDirectory)
{
    std::string address = publisher.openSafari("ravelo.mobileconfig");
    EXPECT_EQ(address, ProfilePublisher::addressFor(base, "ravelo.mobileconfig"));
    EXPECT_EQ(opener.opened(), std::vector<std::string> { address });

    // The double slash and the detour through the folder would both lead to the published file on
    // disk, yet they are refused: the request has to name the file directly.
    for (std::string path : { "/Settings.plist", "/internet_ravelo", "/missing.mobileconfig", "/link.mobileconfig",
             "/folder.mobileconfig", "/.mobileconfig", "/../secret.mobileconfig", "/%2e%2e/secret.mobileconfig",
             "/..%2fsecret.mobileconfig", "//ravelo.mobileconfig", "/folder.mobileconfig/../ravelo.mobileconfig", "/" })
        EXPECT_EQ(fetch(base, path).first, 404) << path;

    std::string contentType;
    // This request comes last because a successful fetch ends the server. It also shows that the
    // refusals before it did not use up the one delivery.
    auto [status, body] = fetch(base, "/ravelo.mobileconfig", &contentType);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "<plist>profile bytes</plist>\n");
    EXPECT_EQ(contentType, "application/x-apple-aspen-config");
}

TEST_F(ProfilePublisherTest, AProfilePublishedForALinkOrAFolderIsNotServed)
{
    for (std::string name : { "link.mobileconfig", "folder.mobileconfig" }) {
        publisher.openSafari(name);
        // The port has already moved on, so the server just started is one step back: base in the
        // first round, base + 2 in the second.
        EXPECT_EQ(fetch(publisher.publishingPort() - ProfilePublisher::portStep, "/" + name).first, 404) << name;
    }
}

TEST_F(ProfilePublisherTest, AServerHandsOutItsOneFileOnceAndOthersNothing)
{
    // A regular profile in the right folder, so its 404 can only come from the server being tied
    // to another file.
    ASSERT_TRUE(AtomicFile::write(home.documents() / "other.mobileconfig", "<plist>other password</plist>"));
    std::string address = publisher.openSafari("ravelo.mobileconfig");
    // Another profile of the same folder is not this server's to give.
    EXPECT_EQ(fetch(base, "/other.mobileconfig").first, 404);
    EXPECT_TRUE(publisher.isServing());
    EXPECT_EQ(fetch(base, "/ravelo.mobileconfig").first, 200);
    // Fetched: whoever asks next (any local user can connect) gets nothing.
    ASSERT_TRUE(testsupport::eventually([&] { return !publisher.isServing(); }));
    // A stopped server normally gives status 0 here, but anything except 200 will do.
    EXPECT_NE(fetch(base, "/ravelo.mobileconfig").first, 200);
}

TEST_F(ProfilePublisherTest, AProfileNobodyFetchesIsOfferedNoLongerThanItsTime)
{
    // Set before publishing. The wait below allows up to ten seconds, so it proves that the offer
    // ends, not that it ends after exactly 0.2 seconds.
    publisher.setServingSeconds(0.2);
    publisher.openSafari("ravelo.mobileconfig");
    ASSERT_TRUE(testsupport::eventually([&] { return !publisher.isServing(); }));
    EXPECT_NE(fetch(base, "/ravelo.mobileconfig").first, 200);
}

TEST_F(ProfilePublisherTest, APortTakenByAnotherProcessIsPassedOverForTheNextOfTheSequence)
{
    // Another process holds the publishing port and would answer with its own profile.
    ProfilePublisher squatter(base);
    // Listening is enough to block the port; the squatter publishes no file.
    ASSERT_TRUE(squatter.startServer());
    std::string address = publisher.openSafari("ravelo.mobileconfig");
    // The space after the port keeps a shorter number from matching the start of a longer one,
    // such as 2034 in 20345.
    EXPECT_TRUE(logged("Error starting HTTP Server: could not listen on 127.0.0.1:" + std::to_string(base) + " "));
    EXPECT_EQ(address, ProfilePublisher::addressFor(base + 2, "ravelo.mobileconfig"));
    EXPECT_EQ(opener.opened(), std::vector<std::string> { address });
    EXPECT_EQ(publisher.publishingPort(), base + 4);
    EXPECT_EQ(fetch(base + 2, "/ravelo.mobileconfig").first, 200);
}

TEST(ProfilePublisherPort, WhenNoPortOfTheSequenceCanBeBoundNothingIsOpened)
{
    testsupport::TemporaryHome home;
    testsupport::RecordingOpenerScope opener;
    int base = testsupport::freePublishingPortBase(ProfilePublisher::portAttempts);
    std::vector<std::unique_ptr<ProfilePublisher>> squatters;
    for (int attempt = 0; attempt < ProfilePublisher::portAttempts; ++attempt) {
        // One squatter for each port the publisher may try, and the vector keeps them listening
        // until the test ends.
        squatters.push_back(std::make_unique<ProfilePublisher>(base + attempt * ProfilePublisher::portStep));
        ASSERT_TRUE(squatters.back()->startServer());
    }
    ProfilePublisher publisher(base);
    EXPECT_EQ(publisher.openSafari("ravelo.mobileconfig"), "");
    EXPECT_TRUE(opener.opened().empty());
    EXPECT_TRUE(logged("no loopback port could be had for the profile ravelo.mobileconfig"));
}

TEST_F(ProfilePublisherTest, BackgroundStartNeedsMoreThanOneSecondAndTheNextPublicationTakesItsServer)
{
    publisher.openSafari("ravelo.mobileconfig");
    publisher.applicationDidEnterBackground([] { return 1.0; });
    publisher.waitForBackgroundStart();
    // Exactly 1.0 second left is too little, so nothing listens on the next port. Waiting for the
    // background start first keeps this from passing merely because a server was still starting.
    EXPECT_EQ(fetch(base + 2, "/ravelo.mobileconfig").first, 0);

    publisher.applicationDidEnterBackground([] { return 1.5; });
    publisher.waitForBackgroundStart();
    // It listens, but serves nothing until a publication gives it a file.
    EXPECT_EQ(fetch(base + 2, "/ravelo.mobileconfig").first, 404);
    // A background start does not advance the port, so the publication below gets the server
    // already listening on base + 2 instead of moving to base + 4.
    EXPECT_EQ(publisher.publishingPort(), base + 2);
    EXPECT_EQ(
        publisher.openSafari("ravelo.mobileconfig"), ProfilePublisher::addressFor(base + 2, "ravelo.mobileconfig"));
    EXPECT_EQ(fetch(base + 2, "/ravelo.mobileconfig").first, 200);
    // One address for each publication; the background starts open nothing.
    EXPECT_EQ(opener.opened().size(), 2u);
}
