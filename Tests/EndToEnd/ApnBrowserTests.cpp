// Publishing a profile to a real browser: headless Chromium downloads it from the loopback server.
#include "APNSwitch/ApnStore.h"
#include "APNSwitch/ProfilePublisher.h"

#include "APNSwitch/ApnTestSupport.h"
#include "APNSwitch/ChildProcess.h"
#include "APNSwitch/HeadlessChromium.h"
#include "Platform/AtomicFile.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <sstream>

using namespace veltrane;

namespace {

int rawStatus(int port, const std::string& path)
{
    httplib::Client client("127.0.0.1", port);
    client.set_url_encode(false);
    auto result = client.Get(path.c_str());
    return result ? result->status : 0;
}

} // namespace

TEST(ApnBrowser, ChromiumDownloadsThePublishedProfileAndNothingElse)
{
    auto chromium = testsupport::chromiumOnPath();
    if (!chromium)
        GTEST_SKIP() << "no chromium on PATH";

    testsupport::TemporaryHome home;
    testsupport::RecordingOpenerScope opener;
    int base = testsupport::freePublishingPortBase();
    ProfilePublisher publisher(base);
    ApnStore store(home.documents(), ProfileGenerator(), publisher);
    store.ensureBuiltInRecords();
    ASSERT_TRUE(store.saveNewRecord(
        ApnListKind::Intranet, ApnInfo { "Office", "corp.example", "me", "p&ss<1>", "NO", "", "0" }));

    auto first = store.openInternetFile(ApnListKind::Internet, "ravelo", true);
    ASSERT_EQ(first.publishedAddress, "http://127.0.0.1:" + std::to_string(base) + "/ravelo.mobileconfig");
    auto second = store.openInternetFile(ApnListKind::Intranet, "corp.example", true);
    ASSERT_EQ(second.publishedAddress, "http://127.0.0.1:" + std::to_string(base + 2) + "/corp.example.mobileconfig");
    EXPECT_EQ(opener.opened(), (std::vector<std::string> { first.publishedAddress, second.publishedAddress }));

    testsupport::HeadlessChromium browser(*chromium, home.path() / "browser");
    // While the profiles are on offer: the settings store and the record files beside the profiles are not handed out.
    ASSERT_TRUE(AtomicFile::write(home.documents() / "Settings.plist", "<plist/>"));
    for (std::string name : { "Settings.plist", "internet_ravelo", "CurrentAPNFileName" }) {
        ASSERT_TRUE(std::filesystem::exists(home.documents() / name)) << name;
        std::string page = browser.shownDocument("http://127.0.0.1:" + std::to_string(base) + "/" + name);
        // The server's own answer, not a browser error page that happens to hold the digits.
        EXPECT_NE(page.find("404 Not Found"), std::string::npos) << name << ":\n" << page;
        EXPECT_FALSE(std::filesystem::exists(browser.downloads() / name)) << name;
    }
    // A browser folds "..": the traversal forms go out as they are written.
    AtomicFile::write(home.path() / "outside.mobileconfig", "not for the browser");
    for (std::string path :
        { "/../outside.mobileconfig", "/%2e%2e/outside.mobileconfig", "/..%2foutside.mobileconfig" })
        EXPECT_EQ(rawStatus(base + 2, path), 404) << path;

    // Each server hands out its one profile, then stops: nobody else fetches the password.
    auto downloaded = browser.download(first.publishedAddress, "ravelo.mobileconfig");
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(*downloaded, testsupport::fileContents(home.documents() / "ravelo.mobileconfig"));
    downloaded = browser.download(second.publishedAddress, "corp.example.mobileconfig");
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(*downloaded, testsupport::fileContents(home.documents() / "corp.example.mobileconfig"));
}
