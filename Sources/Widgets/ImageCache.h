#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// The picture cache on disk: one file per URL in "<caches>/ImageCache/", named by the upper-case MD5
// of the URL text exactly as it was set, holding the bytes exactly as downloaded. Nothing here ever
// deletes a file; the platform may purge the caches directory. Safe from any thread.
class ImageCache {
public:
    // The directory text, ending in "/"; created when missing (a failure shows when writing).
    static std::string directory();
    static std::string pathForUrl(std::string_view url);

    // Whether a regular file is at `path`.
    static bool holds(const std::string& path);
    // The bytes of a regular file at `path`, or nothing.
    static std::optional<std::string> read(const std::string& path);
    // Replaces the file whole; false when it cannot be written.
    static bool write(const std::string& path, std::string_view bytes);

    // The URL text with every character a URL may not hold percent-escaped (as UTF-8): controls,
    // spaces, non-ASCII bytes, the unsafe marks and a "%" that starts no escape.
    static std::string escapeUrl(std::string_view url);
};

// The bounded worker pool that fetches pictures, so a stalled server cannot pile up threads.
class ImageFetchPool {
public:
    static constexpr std::size_t threadCount = 4;
    static constexpr double fetchTimeoutSeconds = 60;

    static void submit(std::function<void()> job);
    // Blocks until no fetch is queued or running (tests, benchmarks).
    static void waitIdle();
    // Whether no fetch is queued or running now (a scripted run waits for the pictures).
    static bool isIdle();
};

} // namespace veltrane
