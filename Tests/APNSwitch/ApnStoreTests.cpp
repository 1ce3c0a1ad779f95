/*
 * Drives the store on real files in a temporary documents folder and checks its answers as well as
 * the contents left on disk. A record is a file named internet_ or apninfo_ plus the apn,
 * depending on its list, but both lists share one profile per apn, named after it. Switching a
 * record on changes flags within its list, writes the current setting and publishes the profile.
 * The recording opener collects the published addresses, so the tests can tell whether anything
 * was published and in which order.
 */
#include "APNSwitch/ApnStore.h"
#include "APNSwitch/ProfilePublisher.h"

#include "APNSwitch/ApnTestSupport.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include "Platform/AtomicFile.h"

#include <algorithm>
#include <sys/stat.h>

using namespace veltrane;
using Kind = ApnListKind;

namespace {

// Members are built from top to bottom, and the store takes the documents folder and the
// publisher, so both have to be declared above it.
class ApnStoreTest : public ::testing::Test {
protected:
    testsupport::TemporaryHome home;
    testsupport::RecordingOpenerScope opener;
    ProfilePublisher publisher { testsupport::freePublishingPortBase() };
    ApnStore store { home.documents(), ProfileGenerator(), publisher };

    void save(Kind kind, const std::string& apn, const std::string& desc = "desc", const std::string& user = "")
    {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(store.saveNewRecord(kind, ApnInfo { desc, apn, user, "", "NO", "", "0" }));
    }
    std::string file(const std::string& name) { return testsupport::fileContents(home.documents() / name); }
    bool exists(const std::string& name) { return std::filesystem::exists(home.documents() / name); }
    std::vector<std::string> statuses(Kind kind)
    {
        std::vector<std::string> result;
        for (auto& record : store.readApnInfoForTable(kind))
            result.push_back(record.apn + "=" + record.status);
        // Sorted so that the comparisons do not depend on the order in which the files are listed.
        std::sort(result.begin(), result.end());
        return result;
    }
};

} // namespace

TEST_F(ApnStoreTest, EmptyDirectoryGivesNoPrivateRecordsAndTheTwoBuiltInPublicOnes)
{
    EXPECT_TRUE(store.readApnInfoForTable(Kind::Intranet).empty());
    store.ensureBuiltInRecords();
    EXPECT_EQ(statuses(Kind::Internet), (std::vector<std::string> { "ravelo=NO", "tesmik=NO" }));
    // The letters α, β, γ, λ, μ and ν come before the apn, user, password, status, address and
    // port. An empty user and password put β, γ and λ side by side, and an empty address does the
    // same for μ and ν.
    EXPECT_EQ(file("internet_ravelo"),
        "Hexlyn3G-raveloαravelo"
        "βγλNOμν0");
    EXPECT_EQ(file("internet_tesmik"), "Hexlyn3G-tesmikαtesmikβγλNOμν0");
    EXPECT_NE(file("ravelo.mobileconfig").find("<string>ravelo</string>"), std::string::npos);
    EXPECT_TRUE(exists("tesmik.mobileconfig"));
    EXPECT_TRUE(store.readApnInfoForTable(Kind::Intranet).empty());
    // The password is in the clear in both files: nobody but the owner reads them.
    for (auto name : { "internet_ravelo", "ravelo.mobileconfig" }) {
        struct stat status { };
        ASSERT_EQ(::stat((home.documents() / name).c_str(), &status), 0);
        // The mask drops the file type bits; 0600 is reading and writing for the owner alone.
        EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
    }
}

TEST_F(ApnStoreTest, OnlyAMissingBuiltInRecordFileIsRewritten)
{
    store.ensureBuiltInRecords();
    // One built-in record is altered and the other removed with its profile. The second call has
    // to keep the alteration and restore the missing pair.
    store.writeFile("mineαraveloβγλYESμν0", "internet_ravelo");
    std::filesystem::remove(home.documents() / "internet_tesmik");
    std::filesystem::remove(home.documents() / "tesmik.mobileconfig");
    store.ensureBuiltInRecords();
    EXPECT_EQ(file("internet_ravelo"), "mineαraveloβγλYESμν0");
    EXPECT_EQ(file("internet_tesmik"), "Hexlyn3G-tesmikαtesmikβγλNOμν0");
    EXPECT_TRUE(exists("tesmik.mobileconfig"));
}

TEST_F(ApnStoreTest, EachListHasOneActiveRecordOfItsOwn)
{
    save(Kind::Internet, "a", "A");
    save(Kind::Internet, "b", "B");
    save(Kind::Intranet, "c", "C");
    EXPECT_EQ(store.openInternetFile(Kind::Intranet, "c", true).outcome, ApnStore::SwitchOutcome::Switched);
    EXPECT_EQ(store.openInternetFile(Kind::Internet, "a", true).outcome, ApnStore::SwitchOutcome::Switched);
    // Switching b on turns a off, because both are in the internet list; c stays on in the other
    // list.
    auto result = store.openInternetFile(Kind::Internet, "b", true);
    EXPECT_EQ(statuses(Kind::Internet), (std::vector<std::string> { "a=NO", "b=YES" }));
    EXPECT_EQ(statuses(Kind::Intranet), (std::vector<std::string> { "c=YES" }));
    EXPECT_EQ(result.records.size(), 2u);
    EXPECT_EQ(store.currentSetting(), "公网(B)");

    // Each publication takes a port two above the last one, so after three of them the publisher
    // stands six above where it began: c went out at the base, a at base + 2 and b at base + 4.
    int base = publisher.publishingPort() - 6;
    EXPECT_EQ(opener.opened(),
        (std::vector<std::string> { ProfilePublisher::addressFor(base, "c.mobileconfig"),
            ProfilePublisher::addressFor(base + 2, "a.mobileconfig"),
            ProfilePublisher::addressFor(base + 4, "b.mobileconfig") }));
    EXPECT_EQ(result.publishedAddress, opener.opened().back());
}

TEST_F(ApnStoreTest, DeactivatingOnlyClearsTheFlag)
{
    save(Kind::Intranet, "c", "C");
    save(Kind::Intranet, "d", "D");
    store.openInternetFile(Kind::Intranet, "c", true);
    // Turns c off as well, which is why both flags are NO once d is switched off.
    store.openInternetFile(Kind::Intranet, "d", true);
    auto result = store.openInternetFile(Kind::Intranet, "d", false);
    EXPECT_EQ(result.outcome, ApnStore::SwitchOutcome::Switched);
    EXPECT_TRUE(result.publishedAddress.empty());
    EXPECT_EQ(statuses(Kind::Intranet), (std::vector<std::string> { "c=NO", "d=NO" }));
    // Switching off leaves the current setting naming D, and the opener still holds just the two
    // addresses from switching on.
    EXPECT_EQ(store.currentSetting(), "专网(D)");
    EXPECT_EQ(opener.opened().size(), 2u);
}

TEST_F(ApnStoreTest, SwitchingWithoutAProfileWritesNothing)
{
    save(Kind::Internet, "a");
    // Only the profile goes. The record stays, so the outcome differs from that for an apn without
    // any record, checked last.
    std::filesystem::remove(home.documents() / "a.mobileconfig");
    std::string before = file("internet_a");
    auto result = store.openInternetFile(Kind::Internet, "a", true);
    EXPECT_EQ(result.outcome, ApnStore::SwitchOutcome::ProfileMissing);
    EXPECT_EQ(file("internet_a"), before);
    // There is no current setting at all here, which is not the same as the empty text returned
    // for an unreadable one.
    EXPECT_FALSE(store.currentSetting());
    EXPECT_TRUE(opener.opened().empty());
    EXPECT_EQ(store.openInternetFile(Kind::Internet, "absent", true).outcome, ApnStore::SwitchOutcome::NoSuchRecord);
}

TEST_F(ApnStoreTest, AnUnreadableCurrentSettingIsMovedAsideBeforeItIsReplaced)
{
    // The byte 0xFF cannot occur in UTF-8, so the file exists but does not hold readable text.
    ASSERT_TRUE(AtomicFile::write(home.documents() / ApnStore::currentSettingFileName, "\xe5\x85\xac\xff"));
    EXPECT_EQ(store.currentSetting(), "");
    save(Kind::Internet, "a", "A");
    ASSERT_EQ(store.openInternetFile(Kind::Internet, "a", true).outcome, ApnStore::SwitchOutcome::Switched);
    EXPECT_EQ(store.currentSetting(), "公网(A)");
    std::vector<std::string> aside;
    // The name goes on after this prefix, so the file is looked for by how its name begins.
    // Exactly one is expected, with the original bytes.
    for (auto& name : store.getDirectory())
        if (name.starts_with("CurrentAPNFileName.unreadable-"))
            aside.push_back(file(name));
    EXPECT_EQ(aside, std::vector<std::string> { "\xe5\x85\xac\xff" });
}

TEST_F(ApnStoreTest, CurrentSettingOfARecordWithoutDescriptionIsTheLabelAlone)
{
    store.writeFile("αbareβγλNOμν0", "apninfo_bare");
    save(Kind::Intranet, "unused");
    // The switch needs a file under the profile's name but does not look into it, so a single
    // letter is enough.
    store.writeFile("x", "bare.mobileconfig");
    store.openInternetFile(Kind::Intranet, "bare", true);
    // With an empty description the brackets are left out too.
    EXPECT_EQ(store.currentSetting(), "专网");
}

TEST_F(ApnStoreTest, SavingTheSameApnReplacesTheRecordAndSharesTheProfileAcrossLists)
{
    save(Kind::Internet, "x", "first", "u1");
    store.openInternetFile(Kind::Internet, "x", true);
    // The record is active at this point. Saving it again replaces it with one whose flag is NO,
    // so the list still has one entry, now inactive.
    save(Kind::Internet, "x", "second", "u2");
    auto publicList = store.readApnInfoForTable(Kind::Internet);
    ASSERT_EQ(publicList.size(), 1u);
    EXPECT_EQ(publicList[0], (ApnInfo { "second", "x", "u2", "", "NO", "", "0" }));

    // Writes the shared profile anew with the private record's user. Deleting the private record
    // then takes that profile away, and the public record can no longer be switched on.
    save(Kind::Intranet, "x", "private", "u3");
    EXPECT_TRUE(exists("internet_x"));
    EXPECT_TRUE(exists("apninfo_x"));
    EXPECT_NE(file("x.mobileconfig").find("<string>u3</string>"), std::string::npos);
    store.deleteRecord(Kind::Intranet, "x");
    EXPECT_FALSE(exists("apninfo_x"));
    EXPECT_FALSE(exists("x.mobileconfig"));
    EXPECT_EQ(store.openInternetFile(Kind::Internet, "x", true).outcome, ApnStore::SwitchOutcome::ProfileMissing);
}

TEST_F(ApnStoreTest, EditingComesBackInactiveAndMovesBothFiles)
{
    save(Kind::Internet, "a", "Old");
    save(Kind::Intranet, "a", "Other list");
    store.openInternetFile(Kind::Internet, "a", true);
    // The new record asks for YES and is stored as NO all the same. An active record whose
    // settings have just changed has to be switched on again to be published.
    ASSERT_TRUE(store.saveEditedRecord(Kind::Internet, "a", ApnInfo { "New", "b", "", "", "YES", "", "0" }));
    EXPECT_EQ(statuses(Kind::Internet), (std::vector<std::string> { "b=NO" }));
    // An edit does not touch the current setting, which keeps the description from the last
    // switch.
    EXPECT_EQ(store.currentSetting(), "公网(Old)");
    EXPECT_FALSE(exists("internet_a"));
    EXPECT_FALSE(exists("a.mobileconfig")); // the private record lost the profile it shared
    EXPECT_TRUE(exists("apninfo_a"));
    EXPECT_TRUE(exists("b.mobileconfig"));

    // Editing in place keeps one record and its profile.
    ASSERT_TRUE(store.saveEditedRecord(Kind::Internet, "b", ApnInfo { "Newer", "b", "", "", "NO", "", "0" }));
    EXPECT_EQ(store.readApnInfoForTable(Kind::Internet).at(0).apnDesc, "Newer");
    EXPECT_TRUE(exists("b.mobileconfig"));
}

TEST_F(ApnStoreTest, ListingGoesByPrefixAndSkipsFilesThatAreNotRecords)
{
    // The part of the file name after the prefix does not matter: the apn comes from the text, so
    // this record is listed as odd.
    store.writeFile("dαoddβγλYESμν0", "internet_odd name.txt");
    // The prefix has to open the name; here it comes one character late.
    store.writeFile("dαnotmineβγλNOμν0", "xinternet_notmine");
    store.writeFile("dαprivβγλNOμν0", "apninfo_priv");
    // From here on the names fit but the entries are no usable records: no separators, separators
    // out of order, an apn that points outside the folder, bytes that are not UTF-8, and a folder.
    store.writeFile("no separators here", "internet_broken");
    store.writeFile("dβbadαγλYESμν0", "internet_disordered");
    store.writeFile("dα../escapeβγλNOμν0", "internet_escape");
    ASSERT_TRUE(AtomicFile::write(home.documents() / "internet_binary", "dα\xFF\xFEβγλNOμν0"));
    std::filesystem::create_directory(home.documents() / "internet_folder");

    auto records = store.readApnInfoForTable(Kind::Internet);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].apn, "odd");
    ASSERT_EQ(store.readApnInfoForTable(Kind::Intranet).size(), 1u);
    EXPECT_EQ(store.readFile("internet_binary"), "");

    // Activating a record of the list leaves the files that are not records as they were.
    save(Kind::Internet, "good");
    // Also turns odd off, although its file is not named after its apn. The disordered file keeps
    // its YES because it is not taken for a record.
    store.openInternetFile(Kind::Internet, "good", true);
    EXPECT_EQ(file("internet_disordered"), "dβbadαγλYESμν0");
    EXPECT_EQ(file("internet_broken"), "no separators here");
    EXPECT_EQ(statuses(Kind::Internet), (std::vector<std::string> { "good=YES", "odd=NO" }));
}

TEST_F(ApnStoreTest, AnApnThatWouldLeaveTheDirectoryTouchesNoFile)
{
    // A profile beside the documents directory that "../escape" would name.
    auto outside = home.path() / "escape.mobileconfig";
    ASSERT_TRUE(AtomicFile::write(outside, "not ours"));
    for (std::string apn : { "../escape", "..", ".", "a/b" }) {
        EXPECT_FALSE(store.saveNewRecord(Kind::Internet, ApnInfo { "d", apn, "", "", "NO", "", "0" })) << apn;
        EXPECT_FALSE(store.saveEditedRecord(Kind::Internet, "x", ApnInfo { "d", apn, "", "", "NO", "", "0" })) << apn;
        EXPECT_EQ(store.openInternetFile(Kind::Internet, apn, true).outcome, ApnStore::SwitchOutcome::NoSuchRecord);
    }
    // Now the new apn is acceptable and the old one is not. The old one has to be checked too,
    // since an edit removes the files kept under it.
    EXPECT_FALSE(store.saveEditedRecord(Kind::Internet, "../escape", ApnInfo { "d", "ok", "", "", "NO", "", "0" }));
    // Deleting reports nothing that is checked here, so the untouched file outside is the proof.
    store.deleteRecord(Kind::Internet, "../escape");
    EXPECT_EQ(testsupport::fileContents(outside), "not ours");
    EXPECT_TRUE(store.getDirectory().empty());
}

TEST_F(ApnStoreTest, ActiveRecordIsTheLastQualifyingOneAndQuickInstallPublishesIt)
{
    EXPECT_EQ(store.quickInstall(Kind::Internet).outcome, ApnStore::QuickOutcome::NoActiveRecord);
    store.writeFile("emptyαβγλYESμν0", "internet_empty"); // no apn: never a candidate
    save(Kind::Internet, "a", "A");
    store.openInternetFile(Kind::Internet, "a", true);
    EXPECT_EQ(store.activeRecord(Kind::Internet), (ActiveApn { "a", "A" }));
    EXPECT_FALSE(store.activeRecord(Kind::Intranet));

    // Two active records written from outside: the later one in listing order wins.
    store.writeFile("BαbβγλYESμν0", "internet_b");
    // The order of a directory listing is not fixed, so the expected winner is worked out from the
    // listing itself: b if it comes after a, otherwise a.
    auto names = store.getDirectory();
    auto positionA = std::find(names.begin(), names.end(), "internet_a");
    auto positionB = std::find(names.begin(), names.end(), "internet_b");
    EXPECT_EQ(store.activeRecord(Kind::Internet)->apn, positionA < positionB ? "b" : "a");

    // A text from elsewhere, which the successful quick install further down has to replace.
    store.writeFile("somebody else", "CurrentAPNFileName");
    auto quick = store.quickInstall(Kind::Intranet);
    EXPECT_EQ(quick.outcome, ApnStore::QuickOutcome::NoActiveRecord);
    std::filesystem::remove(home.documents() / "b.mobileconfig");
    // With b switched off again, a is the only active record that has an apn. It is published
    // without being switched on anew.
    store.writeFile("BαbβγλNOμν0", "internet_b");
    quick = store.quickInstall(Kind::Internet);
    EXPECT_EQ(quick.outcome, ApnStore::QuickOutcome::Published);
    EXPECT_EQ(store.currentSetting(), "公网(A)");
    EXPECT_EQ(quick.publishedAddress, opener.opened().back());
    EXPECT_TRUE(quick.publishedAddress.ends_with("/a.mobileconfig"));

    // The record a is still active, so what is reported is the missing profile, not a missing
    // active record.
    std::filesystem::remove(home.documents() / "a.mobileconfig");
    EXPECT_EQ(store.quickInstall(Kind::Internet).outcome, ApnStore::QuickOutcome::ProfileMissing);
}

TEST(ApnStoreWithoutTemplate, RecordIsSavedWithoutAProfileSoSwitchingSaysItIsMissing)
{
    testsupport::TemporaryHome home;
    testsupport::RecordingOpenerScope opener;
    ProfilePublisher publisher(testsupport::freePublishingPortBase());
    // The generator is pointed at a template file that does not exist, so it cannot make a
    // profile.
    ApnStore store(home.documents(), ProfileGenerator(home.path() / "no-template.mobileconfig"), publisher);
    // The answer is false although the record is stored: it tells that the profile could not be
    // made. A profile that can be made but not written keeps the record out as well, as the last
    // test shows.
    EXPECT_FALSE(store.saveNewRecord(ApnListKind::Internet, ApnInfo { "d", "a", "", "", "NO", "", "0" }));
    EXPECT_EQ(store.readApnInfoForTable(ApnListKind::Internet).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(home.documents() / "a.mobileconfig"));
    EXPECT_EQ(
        store.openInternetFile(ApnListKind::Internet, "a", true).outcome, ApnStore::SwitchOutcome::ProfileMissing);
    EXPECT_TRUE(opener.opened().empty());

    // A profile from before the template went missing holds the old settings: it must not be published.
    ASSERT_TRUE(AtomicFile::write(home.documents() / "b.mobileconfig", "<plist>old password</plist>"));
    EXPECT_FALSE(store.saveNewRecord(ApnListKind::Intranet, ApnInfo { "d", "b", "", "new", "NO", "", "0" }));
    // Saving removes the stale profile, so the switch below ends with a missing profile instead of
    // publishing the old password.
    EXPECT_FALSE(std::filesystem::exists(home.documents() / "b.mobileconfig"));
    EXPECT_EQ(
        store.openInternetFile(ApnListKind::Intranet, "b", true).outcome, ApnStore::SwitchOutcome::ProfileMissing);
    EXPECT_TRUE(opener.opened().empty());
}

TEST_F(ApnStoreTest, ARecordAndItsProfileAreWrittenTogetherOrNotAtAll)
{
    // Names the file system refuses: the profile cannot be written, so no record is either.
    const std::string tooLong(235, 'a');
    EXPECT_FALSE(store.saveNewRecord(Kind::Intranet, ApnInfo { "d", tooLong, "", "", "NO", "", "0" }));
    // An empty listing shows that neither of the two files was left behind.
    EXPECT_TRUE(store.getDirectory().empty());
    EXPECT_EQ(store.openInternetFile(Kind::Intranet, tooLong, true).outcome, ApnStore::SwitchOutcome::NoSuchRecord);

    // An edit to such a name keeps the record as it was.
    save(Kind::Intranet, "corp", "Corp");
    // Kept to compare the whole contents after the refused edit, not just the file's presence.
    auto profileBefore = file("corp.mobileconfig");
    EXPECT_FALSE(store.saveEditedRecord(Kind::Intranet, "corp", ApnInfo { "d", tooLong, "", "", "NO", "", "0" }));
    EXPECT_EQ(statuses(Kind::Intranet), (std::vector<std::string> { "corp=NO" }));
    EXPECT_EQ(file("corp.mobileconfig"), profileBefore);

    // The record's own file cannot be written (something else holds its name): the profile written
    // first is taken back, and a profile the other list's record shares comes back as it was.
    std::filesystem::create_directory(home.documents() / "apninfo_shared");
    EXPECT_FALSE(store.saveNewRecord(Kind::Intranet, ApnInfo { "d", "shared", "u", "p", "NO", "", "0" }));
    // There was no profile before this save, so taking it back leaves none. The second save below
    // finds the public record's profile in place and has to restore its contents.
    EXPECT_FALSE(exists("shared.mobileconfig"));
    save(Kind::Internet, "shared", "Public");
    auto publicProfile = file("shared.mobileconfig");
    EXPECT_FALSE(store.saveNewRecord(Kind::Intranet, ApnInfo { "d", "shared", "u", "p", "NO", "", "0" }));
    EXPECT_EQ(file("shared.mobileconfig"), publicProfile);
    // The restored profile is still good for a switch of the public record.
    EXPECT_EQ(store.openInternetFile(Kind::Internet, "shared", true).outcome, ApnStore::SwitchOutcome::Switched);
    // The one private record is corp; the folder that holds the name apninfo_shared is not
    // counted.
    EXPECT_EQ(store.readApnInfoForTable(Kind::Intranet).size(), 1u);
}
