// The offline copies of the feeds: written whole, read back, and an unreadable one moved aside.
#include "Core/FeedCache.h"
#include "Platform/AtomicFile.h"
#include "Platform/Sandbox.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace veltrane;

namespace {

// Finds the copies moved aside for this one cache. The prefix is the cache's own file name plus
// ".unreadable-", so the live file and the copies of other feeds are not counted. The caches
// folder must exist, because directory_iterator throws when it does not.
std::vector<std::filesystem::path> asideCopies(const FeedCache& cache)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(Sandbox::cachesDirectory()))
        if (entry.path().filename().string().starts_with(cache.fileName() + ".unreadable-"))
            found.push_back(entry.path());
    return found;
}

TEST(FeedCache, KeepsTheLastValueInTheCachesFolder)
{
    testsupport::TemporaryHome home;
    auto cache = FeedCache::news();
    EXPECT_FALSE(cache.read());
    EXPECT_EQ(cache.path(), Sandbox::cachesDirectory() / "NewsCache.plist");
    PlistArray page { PlistValue(PlistDictionary { { "id", PlistValue(std::string("7")) } }) };
    ASSERT_TRUE(cache.write(PlistValue(page)));
    EXPECT_EQ(cache.read(), PlistValue(page));
    ASSERT_TRUE(cache.write(PlistValue(PlistArray {})));
    // An empty list is a stored value and is read back as one; only a missing or unreadable file
    // counts as no cache.
    EXPECT_EQ(cache.read(), PlistValue(PlistArray {}));
    EXPECT_TRUE(asideCopies(cache).empty());
}

TEST(FeedCache, AnUnreadableCacheIsMovedAsideAndCountsAsNone)
{
    struct Case {
        const char* what;
        FeedCache cache;
        std::string bytes;
    };
    // The first two cases fail to parse. The last two are well-formed property lists whose root is
    // of the wrong kind for the feed: news is a list, the catalogue a dictionary.
    const std::vector<Case> cases = {
        { "garbage", FeedCache::notifications(), "\x01\x02 not a property list" },
        { "truncated", FeedCache::apps(),
            PlistValue(PlistDictionary { { "focus", PlistValue(PlistArray {}) } }).toXml().substr(0, 60) },
        { "a dictionary where a list belongs", FeedCache::news(), PlistValue(PlistDictionary {}).toXml() },
        { "a list where the catalogue belongs", FeedCache::apps(), PlistValue(PlistArray {}).toXml() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh home for each case keeps the count of moved copies at exactly one.
        testsupport::TemporaryHome home;
        ASSERT_TRUE(AtomicFile::write(c.cache.path(), c.bytes));
        // It is the read itself that moves the file, so its old path is free afterwards.
        EXPECT_FALSE(c.cache.read());
        EXPECT_FALSE(std::filesystem::exists(c.cache.path()));
        auto aside = asideCopies(c.cache);
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream kept(aside.front(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.bytes); // nothing of it is lost
        EXPECT_FALSE(c.cache.read()); // and the next start finds no cache at all
    }
}

} // namespace
