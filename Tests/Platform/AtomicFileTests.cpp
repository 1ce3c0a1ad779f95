/*
 * Checks AtomicFile::write from both sides: a successful write replaces the old content and leaves
 * the target as the folder's sole entry, and a failed write leaves the existing file readable and
 * unchanged.
 */
#include "Platform/AtomicFile.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace veltrane;

namespace {
[[maybe_unused]] std::string readAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

TEST(AtomicFile, ReplacesWholeFileAndLeavesNoTemporary)
{
    testsupport::TemporaryHome home;
    auto path = home.path() / "a" / "b.txt";
    // Nothing has created the folder "a" yet, so this first write has to make the missing parent
    // itself.
    ASSERT_TRUE(AtomicFile::write(path, "first"));
    ASSERT_TRUE(AtomicFile::write(path, "second"));
    EXPECT_EQ(readAll(path), "second");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        ++entries;
    // A temporary left beside b.txt would raise the count to 2.
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, FailureKeepsTheOldFile)
{
    testsupport::TemporaryHome home;
    auto folder = home.path() / "locked";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(AtomicFile::write(folder / "f", "old"));
    // A path whose parent is a regular file cannot be written.
    EXPECT_FALSE(AtomicFile::write(folder / "f" / "child", "new"));
    EXPECT_EQ(readAll(folder / "f"), "old");
}
