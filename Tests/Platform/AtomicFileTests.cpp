#include "Platform/AtomicFile.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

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
    ASSERT_TRUE(AtomicFile::write(path, "first"));
    ASSERT_TRUE(AtomicFile::write(path, "second"));
    EXPECT_EQ(readAll(path), "second");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, AppliesTheRequestedMode)
{
    testsupport::TemporaryHome home;
    auto path = home.path() / "secret";
    ASSERT_TRUE(AtomicFile::write(path, "pwd", 0600));
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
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
