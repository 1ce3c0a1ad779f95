/*
 * Checks that what the app's stores write under its home can be used by the owner alone, whatever
 * the umask, while a file written for export follows the umask. The fixture prepares a home inside
 * an open parent folder, lets the real stores write into it and then reads the mode of each path.
 * Other tests cover how the home is chosen and which folders are refused as one. The umask and the
 * environment variables belong to the whole process, so the tests that change them put them back.
 * Checks that need a second user skip themselves where none can be used.
 */
#include "Platform/AddressBook.h"
#include "Platform/AtomicFile.h"
#include "Platform/DeviceIdentity.h"
#include "Platform/PushToken.h"
#include "Platform/Sandbox.h"
#include "Platform/StoreFile.h"
#include "Support/OtherUser.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

namespace veltrane::testsupport {
namespace {

    // Returns the permission bits with setuid, setgid and sticky, without the file type: a regular
    // file's 0100600 gives 0600. It uses lstat, so a symbolic link would be judged by itself and
    // not by its target.
    unsigned modeOf(const std::filesystem::path& path)
    {
        struct stat status { };
        // A path that cannot be examined gives 07777, which no test here expects, so it fails the
        // comparison instead of passing unnoticed.
        if (::lstat(path.c_str(), &status) != 0)
            return 07777;
        return status.st_mode & 07777;
    }

    // Sets the process's umask for one test and puts the old one back.
    class ScopedUmask {
    public:
        // umask returns the mask it replaces, so a single call both sets the new one and saves the
        // old.
        explicit ScopedUmask(mode_t mask)
            : _old(::umask(mask))
        {
        }
        ~ScopedUmask() { ::umask(_old); }

    private:
        mode_t _old;
    };

    // A home made the way the app makes one, inside a folder everybody may enter, the way
    // ~/.local/share is.
    class FreshHome : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // Opens the parent on purpose; otherwise its own permissions could keep others out and
            // hide a home that is too open.
            std::filesystem::permissions(_parent.path(), std::filesystem::perms(0755));
            // The home is prepared before it is set, so the stores only ever see a folder that
            // passed the checks.
            ASSERT_EQ(Sandbox::prepareHome(_home), std::nullopt);
            Sandbox::setHome(_home);
        }

        // Every file and folder the stores wrote: the picture cache's, the address book's, the
        // settings', the identifier's and the push token's.
        void writeEveryKindOfStore()
        {
            // The ASSERTs in this helper end only the helper; a test that calls it continues with
            // whatever was written so far.
            ASSERT_TRUE(
                StoreFile(Sandbox::libraryDirectory() / "Settings.plist").writePlist(PlistValue(PlistDictionary {})));
            // The ImageCache folder does not exist yet, so the folders that a write creates on its
            // way come under the mode check as well.
            ASSERT_TRUE(AtomicFile::write(Sandbox::cachesDirectory() / "ImageCache" / "ABC", "png"));
            ASSERT_TRUE(AtomicFile::write(Sandbox::documentsDirectory() / "CompanyInfoFile.xml", "<code/>"));
            std::string reason;
            auto book = AddressBook::open(&reason);
            ASSERT_TRUE(book) << reason;
            ASSERT_FALSE(DeviceIdentity::uniqueIdentifier().empty());
            ASSERT_TRUE(PushToken::loadOrCreate(PushToken::defaultFile()));
        }

        std::vector<std::filesystem::path> everythingInHome() const
        {
            // The recursive iterator does not return the folder it starts from, so the home itself
            // is added by hand.
            std::vector<std::filesystem::path> found { _home };
            for (const auto& entry : std::filesystem::recursive_directory_iterator(_home))
                found.push_back(entry.path());
            return found;
        }

        // Must stay above _home, whose initial value is built from this folder's path.
        TemporaryHome _parent;
        std::filesystem::path _home = _parent.path() / ".local" / "share" / "veltrane";
    };

    TEST_F(FreshHome, EveryFileIsOwnerOnlyAndEveryFolderToo)
    {
        // All three masks leave others some access: with 0, a plain create would give 0666 files
        // and 0777 folders. The strict modes must therefore come from the code that writes.
        for (mode_t mask : { 022, 0, 002 }) {
            ScopedUmask umask(mask);
            writeEveryKindOfStore();
            for (const auto& path : everythingInHome()) {
                // A folder needs the execute bit to be entered, hence 0700 where a file has 0600.
                unsigned expected = std::filesystem::is_directory(path) ? 0700 : 0600;
                EXPECT_EQ(modeOf(path), expected) << path << " under umask 0" << std::oct << mask;
            }
            // Starts the next round from nothing, so that its files are created under the new mask
            // and not merely replaced. The scoped umask is still in force here, so the home for
            // the next round is prepared under this round's mask.
            std::filesystem::remove_all(_home);
            ASSERT_EQ(Sandbox::prepareHome(_home), std::nullopt);
        }
    }

    TEST_F(FreshHome, AnotherUserReadsNothingInTheHome)
    {
        // GTEST_SKIP returns from the test, so nothing is written when there is no other user to
        // try.
        if (auto reason = OtherUser::unavailable())
            GTEST_SKIP() << *reason;
        writeEveryKindOfStore();
        // The parent stays open to all, so what keeps the other user out is the home itself.
        for (const auto& path : everythingInHome())
            EXPECT_FALSE(OtherUser::canRead(path)) << path;
        ASSERT_TRUE(OtherUser::canRead(_parent.path())) << "the probe itself must be able to read";
    }

    TEST(AtomicFile, AnExportFollowsTheCallersUmaskAndTheHomeNever)
    {
        TemporaryHome home;
        struct Case {
            mode_t mask;
            unsigned exported;
        };
        // The exported mode is 0666 with the mask's bits removed: 022 leaves 0644, 002 leaves 0664
        // and 077 leaves 0600.
        for (Case check : { Case { 077, 0600 }, Case { 022, 0644 }, Case { 002, 0664 }, Case { 0, 0666 } }) {
            ScopedUmask umask(check.mask);
            auto exported = home.path() / "out" / "cards.vcf";
            auto kept = home.path() / "kept" / "Settings.plist";
            ASSERT_TRUE(AtomicFile::write(exported, "BEGIN:VCARD", AtomicFile::Access::FollowUmask));
            // With no access argument the write is owner-only, the default that the stores above
            // rely on.
            ASSERT_TRUE(AtomicFile::write(kept, "<plist/>"));
            EXPECT_EQ(modeOf(exported), check.exported) << "umask 0" << std::oct << check.mask;
            EXPECT_EQ(modeOf(kept), 0600u) << "umask 0" << std::oct << check.mask;
            // Both folders go, so that the next mask applies to new files and new folders.
            std::filesystem::remove_all(home.path() / "out");
            std::filesystem::remove_all(home.path() / "kept");
        }
    }

    TEST(Sandbox, WithoutHomeTheHomeIsThePasswordEntrysNeverTheTemporaryFolder)
    {
        const char* saved[] = { std::getenv("HOME"), std::getenv("XDG_DATA_HOME"), std::getenv("VELTRANE_HOME") };
        std::string kept[3];
        // The values are copied before the variables are unset, since the pointers from getenv may
        // not outlive that. Afterwards saved is only tested for null, which tells a variable that
        // was unset from one that was set but empty.
        for (int index = 0; index < 3; ++index)
            kept[index] = saved[index] ? saved[index] : "";
        ::unsetenv("HOME");
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("VELTRANE_HOME");
        // Asked while all three variables are missing; they are restored before the first
        // expectation, so a failure cannot leave the process without them.
        auto home = Sandbox::defaultHome();
        const char* names[] = { "HOME", "XDG_DATA_HOME", "VELTRANE_HOME" };
        for (int index = 0; index < 3; ++index)
            if (saved[index])
                ::setenv(names[index], kept[index].c_str(), 1);

        auto temporary = std::filesystem::temp_directory_path().string();
        EXPECT_FALSE(home.string().starts_with(temporary)) << home;
        EXPECT_FALSE(home.string().starts_with("/tmp")) << home;
        // An empty path is accepted as the answer when no home can be found; it also passes the
        // two prefix checks above.
        if (!home.empty()) {
            EXPECT_EQ(home.filename(), "veltrane");
            EXPECT_TRUE(home.is_absolute()) << home;
        }
    }

    TEST(Sandbox, AHomeOfAnotherUserIsRefusedAndAnOpenOneOfOursClosed)
    {
        TemporaryHome parent;
        auto ours = parent.path() / "ours";
        std::filesystem::create_directory(ours);
        // Starts open to all, so the 0700 below shows that a folder of our own is tightened and
        // not refused.
        std::filesystem::permissions(ours, std::filesystem::perms(0755));
        EXPECT_EQ(Sandbox::prepareHome(ours), std::nullopt);
        EXPECT_EQ(modeOf(ours), 0700u);

        // An ordinary file in the home's place must be reported as a problem.
        auto notAFolder = parent.path() / "file";
        ASSERT_TRUE(AtomicFile::write(notAFolder, "x"));
        EXPECT_NE(Sandbox::prepareHome(notAFolder), std::nullopt);

        // Placed after the checks that need no second user, so those run on every machine. Giving
        // a folder away with chown normally needs root.
        if (auto reason = OtherUser::unavailable())
            GTEST_SKIP() << "a folder of another user: " << *reason;
        auto theirs = parent.path() / "theirs";
        std::filesystem::create_directory(theirs);
        ASSERT_EQ(::chown(theirs.c_str(), OtherUser::id, OtherUser::id), 0);
        auto problem = Sandbox::prepareHome(theirs);
        ASSERT_NE(problem, std::nullopt);
        EXPECT_NE(problem->find("another user"), std::string::npos) << *problem;
        // A link to it is refused the same way.
        std::filesystem::create_directory_symlink(theirs, parent.path() / "link");
        // The link itself belongs to us, so the refusal has to rest on the owner of the folder it
        // leads to.
        EXPECT_NE(Sandbox::prepareHome(parent.path() / "link"), std::nullopt);
    }

} // namespace
} // namespace veltrane::testsupport
