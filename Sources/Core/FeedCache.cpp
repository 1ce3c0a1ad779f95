/*
 * Keeps one property list per file in the caches directory and accepts it only after two checks:
 * it must parse, and its root must be of the kind fixed at construction. A file that fails either
 * goes to moveAside, and read gives nothing. Writing serialises the value first, then hands the
 * finished text to an atomic write.
 */
#include "Core/FeedCache.h"

#include "Platform/AtomicFile.h"
#include "Platform/Log.h"
#include "Platform/Sandbox.h"

#include <chrono>
#include <system_error>

namespace veltrane {

FeedCache::FeedCache(std::string fileName, Root root)
    : _fileName(std::move(fileName))
    , _root(root)
{
}

FeedCache FeedCache::news()
{
    return FeedCache(newsFileName, Root::Array);
}

FeedCache FeedCache::apps()
{
    return FeedCache(appsFileName, Root::Dictionary);
}

FeedCache FeedCache::notifications()
{
    return FeedCache(notificationsFileName, Root::Array);
}

std::filesystem::path FeedCache::path() const
{
    return Sandbox::cachesDirectory() / _fileName;
}

// Only read asks this. A dictionary written through news() is therefore stored, then moved aside
// by the next read.
bool FeedCache::hasRoot(const PlistValue& value) const
{
    return _root == Root::Array ? value.isArray() : value.isDictionary();
}

std::optional<PlistValue> FeedCache::read() const
{
    std::error_code error;
    // With an error code the check does not throw; a path that cannot be examined counts as no
    // cache.
    if (!std::filesystem::exists(path(), error))
        return std::nullopt;
    std::string reason;
    auto value = PlistValue::readFile(path(), &reason);
    if (!value) {
        moveAside(reason.empty() ? "not a property list" : reason);
        return std::nullopt;
    }
    if (!hasRoot(*value)) {
        moveAside("its root is of the wrong kind");
        return std::nullopt;
    }
    return value;
}

bool FeedCache::write(const PlistValue& value) const
{
    // Nothing is written over the kept copy when the value cannot be written well-formed.
    std::string reason;
    auto xml = value.toXml(&reason);
    if (xml.empty()) {
        Log::warning("offline copy " + path().string() + " not kept: " + reason);
        return false;
    }
    return AtomicFile::write(path(), xml);
}

void FeedCache::moveAside(const std::string& reason) const
{
    auto seconds
        = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto aside = path();
    // Appends to the file name itself, so the renamed file stays in the same directory.
    aside += ".unreadable-" + std::to_string(seconds);
    std::error_code error;
    std::filesystem::rename(path(), aside, error);
    Log::warning("the cached " + _fileName + " could not be read (" + reason + "); it was moved to "
        + aside.filename().string() + " and the feed starts empty");
}

} // namespace veltrane
