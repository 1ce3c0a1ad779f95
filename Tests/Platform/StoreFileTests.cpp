/*
 * Checks that a store file which cannot be understood is kept under another name before anything
 * new is written in its place. Each test puts bytes at one path in a temporary home, reads them
 * through StoreFile, writes, and then looks at the directory, the file's state and the recent log
 * lines. The state found by reading decides what the next write does, so the order of read and
 * write matters. Missing and readable files are the counterpart: they are written with no copy
 * made.
 */
#include "Platform/AtomicFile.h"
#include "Platform/Log.h"
#include "Platform/StoreFile.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace veltrane::testsupport {
namespace {

    std::string contentsOf(const std::filesystem::path& path)
    {
        // Binary mode keeps line endings untranslated, so the result can be compared byte for byte
        // with what was written.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    class StoreFileTest : public ::testing::Test {
    protected:
        // The recent lines are shared through Log, so those of an earlier test could satisfy or
        // break a logged() check.
        void SetUp() override { Log::clearRecentLines(); }

        // The files beside the store that hold an unreadable copy.
        std::vector<std::filesystem::path> asideCopies() const
        {
            std::vector<std::filesystem::path> found;
            for (const auto& entry : std::filesystem::directory_iterator(_home.path()))
                if (entry.path().filename().string().starts_with("Store.plist.unreadable-"))
                    found.push_back(entry.path());
            // Directory iteration has no defined order; sorting gives the callers a stable one.
            std::sort(found.begin(), found.end());
            return found;
        }

        static bool logged(std::string_view part)
        {
            auto lines = Log::recentLines();
            return std::any_of(
                lines.begin(), lines.end(), [&](const auto& line) { return line.find(part) != std::string::npos; });
        }

        TemporaryHome _home;
        // Uses _home in its initialiser, so it must stay declared after it: members are
        // initialised in declaration order.
        std::filesystem::path _path = _home.path() / "Store.plist";
        const PlistValue _fresh = PlistValue(PlistDictionary { { "fresh", 1 } });
    };

    TEST_F(StoreFileTest, AnUnreadableFileIsMovedAsideWholeBeforeTheFirstWrite)
    {
        const std::string saved
            = PlistValue(PlistDictionary { { "ServerUrl", "http://h" }, { "CodeKey", "C" } }).toXml();
        struct Case {
            const char* what;
            std::string bytes;
        };
        // Each entry fails in its own way. Half of the XML lacks its closing tags, the array is a
        // valid property list but not the dictionary asked for, and 20 bytes of the binary form
        // lack the trailer that such a list ends with.
        const Case cases[] = {
            { "cut short", saved.substr(0, saved.size() / 2) },
            { "not a property list", "ServerUrl=http://h\n" },
            { "another root", PlistValue(PlistArray { "ServerUrl" }).toXml() },
            { "empty", "" },
            { "binary cut short", PlistValue(PlistDictionary { { "k", "v" } }).toBinary().substr(0, 20) },
        };
        for (const auto& each : cases) {
            SCOPED_TRACE(each.what);
            // All cases share one home. Without emptying it, the copy from the case before would
            // still be there and the count of 1 below would fail.
            std::filesystem::remove_all(_home.path());
            std::filesystem::create_directories(_home.path());
            Log::clearRecentLines();
            ASSERT_TRUE(AtomicFile::write(_path, each.bytes));

            StoreFile file(_path);
            EXPECT_FALSE(file.readPlist(PlistValue::Kind::Dictionary));
            EXPECT_TRUE(file.isUnreadable());
            EXPECT_FALSE(file.reason().empty());
            EXPECT_TRUE(logged("Store.plist cannot be read"));
            EXPECT_EQ(contentsOf(_path), each.bytes) << "reading never touches the file";

            // The first write does the moving: the damaged bytes must turn up whole in the one
            // copy, and the new value at the original path.
            ASSERT_TRUE(file.writePlist(_fresh));
            auto copies = asideCopies();
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(file.movedAsideTo(), copies.front());
            EXPECT_EQ(contentsOf(copies.front()), each.bytes);
            EXPECT_EQ(PlistValue::readFile(_path), _fresh);
            EXPECT_TRUE(logged("moved aside to " + copies.front().string()));

            // Once replaced, the store is an ordinary one: later writes move nothing.
            EXPECT_EQ(file.state(), StoreFile::State::Readable);
            ASSERT_TRUE(file.writePlist(PlistValue(PlistDictionary { { "again", 2 } })));
            EXPECT_EQ(asideCopies().size(), 1u);
        }
    }

    TEST_F(StoreFileTest, MissingAndReadableFilesAreWrittenOverWithNothingMovedAside)
    {
        // A missing file also reads as nothing, but its state is Missing, not unreadable, so there
        // is nothing to save before the write.
        StoreFile file(_path);
        EXPECT_FALSE(file.readPlist(PlistValue::Kind::Dictionary));
        EXPECT_EQ(file.state(), StoreFile::State::Missing);
        ASSERT_TRUE(file.writePlist(_fresh));

        StoreFile again(_path);
        EXPECT_EQ(again.readPlist(PlistValue::Kind::Dictionary), _fresh);
        EXPECT_EQ(again.state(), StoreFile::State::Readable);
        // The file was read successfully, so even bytes that are no property list replace it
        // without a copy.
        ASSERT_TRUE(again.write("raw bytes"));
        EXPECT_TRUE(asideCopies().empty());
        EXPECT_FALSE(again.movedAsideTo());
        EXPECT_FALSE(logged("cannot be read"));
    }

    TEST_F(StoreFileTest, StoresThatCheckTheirOwnBytesMarkThemUnreadable)
    {
        ASSERT_TRUE(AtomicFile::write(_path, "\xff\xfe text"));
        StoreFile file(_path);
        // readBytes() succeeds because it does not judge the content. The caller does, here
        // because 0xff and 0xfe never occur in UTF-8, and its mark makes the next write move the
        // file aside.
        auto bytes = file.readBytes();
        ASSERT_TRUE(bytes);
        file.markUnreadable("it is not UTF-8 text");
        ASSERT_TRUE(file.write("new"));
        ASSERT_EQ(asideCopies().size(), 1u);
        EXPECT_EQ(contentsOf(asideCopies().front()), "\xff\xfe text");
    }

    TEST_F(StoreFileTest, EveryCopyMovedAsideIsKept)
    {
        // Two damaged files in the same second get two names.
        for (const char* bytes : { "first", "second", "third" }) {
            // moveAside() takes the file away, so each round has to create it again.
            ASSERT_TRUE(AtomicFile::write(_path, bytes));
            ASSERT_TRUE(StoreFile::moveAside(_path));
        }
        auto copies = asideCopies();
        ASSERT_EQ(copies.size(), 3u);
        std::vector<std::string> kept;
        for (const auto& copy : copies)
            kept.push_back(contentsOf(copy));
        // Sorted by content, since the order of the copies' names need not be the order in which
        // they were made.
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, (std::vector<std::string> { "first", "second", "third" }));
        EXPECT_FALSE(std::filesystem::exists(_path));
        // With no file there, the path comes back unchanged instead of a new name.
        EXPECT_EQ(StoreFile::moveAside(_path), _path) << "nothing to move";
    }

} // namespace
} // namespace veltrane::testsupport
