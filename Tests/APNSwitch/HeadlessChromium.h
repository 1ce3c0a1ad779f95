#pragma once

#include "APNSwitch/ApnTestSupport.h"
#include "APNSwitch/ChildProcess.h"
#include "Platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace veltrane::testsupport {

// The chromium program on PATH, if there is one.
inline std::optional<std::filesystem::path> chromiumOnPath()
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
        ChildProcess browser(arguments({ address }), outputFolder(), environment());
        auto target = downloads() / fileName;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::filesystem::exists(target) && !hasPartialDownload())
                return fileContents(target);
            if (browser.wait(0.05) >= 0)
                break; // the browser gave up
        }
        ADD_FAILURE() << "no download of " << fileName << "; browser said:\n" << browser.standardError();
        return std::nullopt;
    }

    // The document Chromium shows for `address` (its own error page for a failed request).
    std::string shownDocument(const std::string& address)
    {
        ChildProcess browser(arguments({ "--dump-dom", address }), outputFolder(), environment());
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

} // namespace veltrane::testsupport
