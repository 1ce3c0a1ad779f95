// Publishing a profile to a real browser: headless Chromium downloads it from the loopback server.
#include "APNSwitch/ApnStore.h"
#include "APNSwitch/ProfilePublisher.h"

#include "APNSwitch/ApnTestSupport.h"
#include "APNSwitch/ChildProcess.h"
#include "Platform/AtomicFile.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <sstream>

using namespace veltrane;

namespace {

std::optional<std::filesystem::path> chromiumOnPath()
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        auto candidate = std::filesystem::path(folder) / "chromium";
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// One headless Chromium run with a fresh profile whose downloads land in `downloads`.
class HeadlessChromium {
public:
    HeadlessChromium(std::filesystem::path binary, std::filesystem::path workFolder)
        : _binary(std::move(binary))
        , _work(std::move(workFolder))
    {
        std::filesystem::create_directories(downloads());
        std::filesystem::create_directories(_work / "profile/Default");
        AtomicFile::write(_work / "profile/Default/Preferences",
            R"({"download":{"default_directory":")" + downloads().string()
                + R"(","prompt_for_download":false,"directory_upgrade":true},"safebrowsing":{"enabled":false}})");
    }

    std::filesystem::path downloads() const { return _work / "downloads"; }

    // Opens `address` and waits (with a safety bound) until the download of `fileName` is complete.
    std::optional<std::string> download(const std::string& address, const std::string& fileName)
    {
        testsupport::ChildProcess browser(arguments({ address }), outputFolder(), environment());
        auto target = downloads() / fileName;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::filesystem::exists(target) && !hasPartialDownload())
                return testsupport::fileContents(target);
            if (browser.wait(0.05) >= 0)
                break; // the browser gave up
        }
        ADD_FAILURE() << "no download of " << fileName << "; browser said:\n" << browser.standardError();
        return std::nullopt;
    }

    // The document Chromium shows for `address` (its own error page for a failed request).
    std::string shownDocument(const std::string& address)
    {
        testsupport::ChildProcess browser(arguments({ "--dump-dom", address }), outputFolder(), environment());
        browser.wait(90);
        return browser.standardOutput();
    }

private:
    std::vector<std::string> arguments(std::vector<std::string> extra) const
    {
        // The profile folder is this test's own, so browsers of tests running side by side share nothing;
        // /dev/shm may be small in a container, so shared memory goes to /tmp.
        std::vector<std::string> arguments = { _binary.string(), "--headless", "--disable-gpu", "--disable-quic",
            "--no-first-run", "--no-default-browser-check", "--disable-extensions", "--disable-dev-shm-usage",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + (_work / "profile").string() };
        if (::geteuid() == 0)
            arguments.push_back("--no-sandbox");
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }
    // Nothing of the user's own configuration or caches: every folder the browser may look up is ours.
    std::map<std::string, std::string> environment() const
    {
        return { { "HOME", _work.string() }, { "XDG_CONFIG_HOME", (_work / "config").string() },
            { "XDG_CACHE_HOME", (_work / "cache").string() } };
    }
    std::filesystem::path outputFolder()
    {
        auto folder = _work / ("run" + std::to_string(++_runs));
        std::filesystem::create_directories(folder);
        return folder;
    }
    bool hasPartialDownload() const
    {
        for (auto& entry : std::filesystem::directory_iterator(downloads()))
            if (entry.path().extension() == ".crdownload")
                return true;
        return false;
    }

    std::filesystem::path _binary;
    std::filesystem::path _work;
    int _runs = 0;
};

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
    auto chromium = chromiumOnPath();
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

    HeadlessChromium browser(*chromium, home.path() / "browser");
    auto downloaded = browser.download(first.publishedAddress, "ravelo.mobileconfig");
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(*downloaded, testsupport::fileContents(home.documents() / "ravelo.mobileconfig"));
    downloaded = browser.download(second.publishedAddress, "corp.example.mobileconfig");
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(*downloaded, testsupport::fileContents(home.documents() / "corp.example.mobileconfig"));

    // The settings store and the record files beside the profiles are not handed out.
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
}
