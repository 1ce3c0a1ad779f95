#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// The picture cache on disk: one file per URL in "<caches>/ImageCache/", named by the upper-case MD5
// of the URL text exactly as it was set, holding the bytes exactly as downloaded, and only bytes
// that are a picture (an error page is never kept as one). The folder holds at most `budgetBytes()`:
// a write lets go of the files least recently used first (a read counts as a use). Safe from any
// thread.
class ImageCache {
public:
    // The directory text, ending in "/"; created when missing (a failure shows when writing).
    static std::string directory();
    static std::string pathForUrl(std::string_view url);

    // Whether a regular file is at `path`.
    static bool holds(const std::string& path);
    // The bytes of a regular file at `path`, or nothing.
    static std::optional<std::string> read(const std::string& path);
    // Replaces the file whole when the bytes are a picture, then trims the folder to its budget;
    // false when they are none or cannot be written.
    static bool write(const std::string& path, std::string_view bytes);

    static constexpr std::uintmax_t defaultBudgetBytes = std::uintmax_t { 64 } << 20;
    static std::uintmax_t budgetBytes();
    // Tests stage a small budget.
    static void setBudgetBytes(std::uintmax_t bytes);

    // The URL text with every character a URL may not hold percent-escaped (as UTF-8): controls,
    // spaces, non-ASCII bytes, the unsafe marks and a "%" that starts no escape.
    static std::string escapeUrl(std::string_view url);

private:
    // Removes the least recently used files of `folder` until it fits the budget, `keep` aside.
    static void trim(const std::filesystem::path& folder, const std::string& keep);
};

// The bounded worker pool that fetches pictures, so a stalled server cannot pile up threads.
class ImageFetchPool {
public:
    static constexpr std::size_t threadCount = 4;

    static void submit(std::function<void()> job);
    // Blocks until no fetch is queued or running (tests, benchmarks).
    static void waitIdle();
    // Whether no fetch is queued or running now (a scripted run waits for the pictures).
    static bool isIdle();
};

} // namespace veltrane
