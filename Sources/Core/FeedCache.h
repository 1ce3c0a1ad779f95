#pragma once

#include "Platform/PlistValue.h"

#include <filesystem>
#include <optional>
#include <string>

namespace veltrane {

// What the handset last saw of a feed, kept as a property list in Library/Caches/ so that a
// handset on a dead network still shows it: the first page of news, the application catalogue and
// the notification list. Written whole and atomically by the task that received a fresh answer;
// read at launch. A file that cannot be read is moved aside (never written over unread) and counts
// as no cache. Safe from any thread: each call opens the file anew.
class FeedCache {
public:
    enum class Root { Array, Dictionary };

    FeedCache(std::string fileName, Root root);

    static FeedCache news();
    static FeedCache apps();
    static FeedCache notifications();

    // The cached value; nothing when there is none, or when the file was unreadable or of the
    // wrong kind (it is then renamed "<name>.unreadable-<seconds since 1970>" and a warning logged).
    std::optional<PlistValue> read() const;
    // Replaces the cache with `value`; false when it could not be written (it is only a cache).
    bool write(const PlistValue& value) const;

    std::filesystem::path path() const;
    const std::string& fileName() const { return _fileName; }

    static constexpr const char* newsFileName = "NewsCache.plist";
    static constexpr const char* appsFileName = "AppsCache.plist";
    static constexpr const char* notificationsFileName = "NotificationsCache.plist";

private:
    bool hasRoot(const PlistValue& value) const;
    void moveAside(const std::string& reason) const;

    std::string _fileName;
    Root _root;
};

} // namespace veltrane
