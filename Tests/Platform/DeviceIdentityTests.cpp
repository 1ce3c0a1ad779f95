/*
 * Pins down how a home gets its device identifier and keeps it: a new home receives 40 hexadecimal
 * digits stored in a file inside it, and later calls read that file back. Because the file belongs
 * to the home, a copy of the home keeps the identifier while a different home gets another. The
 * helpers read files raw, check the form, and compute the path-based digest that a new identifier
 * must differ from but an existing file may still hold.
 */
#include "Platform/DeviceIdentity.h"
#include "Platform/Sandbox.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace veltrane::testsupport {
namespace {

    std::string contentsOf(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    bool isIdentifier(const std::string& text)
    {
        // Upper-case digits are refused, as is a trailing newline, which would make the size 41.
        return text.size() == 40 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
    }

    // The form every home was known by before the identifier was random: anyone on the machine
    // could compute it from the machine id and the path.
    std::string digestOfPath(const std::filesystem::path& home)
    {
        std::string machineId;
        // If the file is missing or empty the extraction leaves the string empty, and the fixed
        // text below takes its place.
        std::ifstream("/etc/machine-id") >> machineId;
        if (machineId.empty())
            machineId = "no-machine-id";
        std::string text = machineId + "\n" + home.string();
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // SHA-1 yields 20 bytes, which become 40 hexadecimal digits, so the result also passes
        // isIdentifier.
        EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr);
        std::string hex;
        for (unsigned int index = 0; index < length; ++index) {
            static constexpr char digits[] = "0123456789abcdef";
            // High half first: a byte of 0x3f becomes "3f".
            hex += digits[digest[index] >> 4];
            hex += digits[digest[index] & 15];
        }
        return hex;
    }

    TEST(DeviceIdentity, AHomeKeepsTheIdentifierItHadInAnOwnerOnlyFile)
    {
        TemporaryHome home;
        std::string identifier = DeviceIdentity::uniqueIdentifier();
        EXPECT_TRUE(isIdentifier(identifier)) << identifier;
        auto path = DeviceIdentity::identifierPath(Sandbox::home());
        EXPECT_EQ(contentsOf(path), identifier + "\n");
        struct stat status { };
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        // The mask drops the file type bits that st_mode also carries, leaving the permissions to
        // compare.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        EXPECT_EQ(DeviceIdentity::uniqueIdentifier(), identifier);
    }

    TEST(DeviceIdentity, AMovedOrRestoredHomeIsTheSameDevice)
    {
        TemporaryHome home;
        std::string identifier = DeviceIdentity::uniqueIdentifier();
        auto moved = home.path().parent_path() / (home.path().filename().string() + "-restored");
        // The copy takes the identifier file along, which is what lets the new path answer with
        // the old identifier.
        std::filesystem::copy(home.path(), moved, std::filesystem::copy_options::recursive);
        EXPECT_EQ(DeviceIdentity::identifierOfHome(moved), identifier);
        // A new home elsewhere is another device.
        auto other = home.path().parent_path() / (home.path().filename().string() + "-other");
        EXPECT_NE(DeviceIdentity::identifierOfHome(other), identifier);
        std::filesystem::remove_all(moved);
        // Asking for an identifier can create files under this path, so it is removed too;
        // remove_all accepts a path that does not exist.
        std::filesystem::remove_all(other);
    }

    TEST(DeviceIdentity, NothingOnTheMachineLeadsToANewHomesIdentifier)
    {
        TemporaryHome home;
        std::string identifier = DeviceIdentity::identifierOfHome(home.path());
        EXPECT_TRUE(isIdentifier(identifier)) << identifier;
        EXPECT_NE(identifier, digestOfPath(home.path()));
    }

    TEST(DeviceIdentity, AnIdentifierAlreadyKeptStaysWhateverItsForm)
    {
        TemporaryHome home;
        auto path = DeviceIdentity::identifierPath(home.path());
        std::filesystem::create_directories(path.parent_path());
        std::string old = digestOfPath(home.path());
        // The unnamed stream closes at the end of this statement, so the content is on disk before
        // the identifier is asked for.
        std::ofstream(path) << old << "\n";
        EXPECT_EQ(DeviceIdentity::identifierOfHome(home.path()), old);
        EXPECT_EQ(contentsOf(path), old + "\n");
    }

    TEST(DeviceIdentity, ADamagedIdentifierFileIsMovedAsideAndTheHomeGetsAFreshOne)
    {
        TemporaryHome home;
        auto path = DeviceIdentity::identifierPath(home.path());
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "not an identifier";
        EXPECT_TRUE(isIdentifier(DeviceIdentity::identifierOfHome(home.path())));
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
            if (entry.path().filename().string().starts_with("DeviceIdentifier.unreadable-"))
                aside.push_back(contentsOf(entry.path()));
        // Comparing the whole list checks two things at once: exactly one file was set aside, and
        // its content was kept as it was.
        EXPECT_EQ(aside, std::vector<std::string> { "not an identifier" });
    }

} // namespace
} // namespace veltrane::testsupport
