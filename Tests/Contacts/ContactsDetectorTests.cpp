/*
 * These tests run a whole ContactsDetector against an address book on disk and a stub server on
 * the loopback interface, then check all the places an operation leaves traces: its result, the
 * requests, the snapshot file, the book and the counts. A backup compares the book with the
 * snapshot, uploads the difference and replaces the snapshot once the server has accepted it. A
 * restore asks for the status, fetches the version named there, merges the records into the book
 * and posts a map of old to new identifiers if it added persons. The fixture's engine, book and
 * recorded requests live through a whole test, so many tests clear the requests between two
 * operations. Server address and request timeout are settings outside the fixture object.
 */
#include "AddressBookStubServer.h"
#include "ContactsTestFixture.h"

#include "Contacts/ContactsTasks.h"
#include "Core/CoreTestFixture.h"
#include "Core/DataLoader.h"
#include "Core/TaskHelper.h"
#include "Core/TaskType.h"

#include "Support/MainLoopWait.h"

#include <algorithm>
#include <fstream>
#include <thread>

using namespace veltrane;

namespace {

const std::string firstNameKey = ContactRecord::keyOf(kABPersonFirstNameProperty);

// Gives lines such as "UPDATE Alicia". The first name stands in for the identifier, which the book
// hands out, so each record passed in must have a first name.
std::vector<std::string> statusesOf(const PlistArray& upload)
{
    std::vector<std::string> lines;
    for (const auto& item : upload)
        lines.push_back(item.get("100")->string() + " " + item.get(firstNameKey)->string());
    return lines;
}

std::string readBytes(const std::filesystem::path& path)
{
    // Binary mode keeps line endings as they are on disk, so a comparison sees each byte. A file
    // that cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// An address nobody listens on: a loopback server that has stopped.
std::string closedServerUrl()
{
    // The server is started to obtain a real address and stopped before the caller uses it, so a
    // request fails in the transport and gets no HTTP answer at all.
    testsupport::LoopbackServer server;
    server.start();
    auto url = server.baseUrl();
    server.stop();
    return url;
}

class ContactsDetectorTest : public testsupport::ContactsTest {
protected:
    void SetUp() override
    {
        // The base class comes first in SetUp and last in TearDown, so its environment surrounds
        // what is set here. The server address is a setting, which lets a test swap servers
        // without building a new engine.
        ContactsTest::SetUp();
        pointAtServer(_server.baseUrl());
        TaskHelper::setRequestTimeoutSeconds(5);
    }
    void TearDown() override
    {
        // The timeout is static state that outlives the fixture object; left at 5 seconds it would
        // also apply to later tests in the same process.
        TaskHelper::setRequestTimeoutSeconds(30);
        ContactsTest::TearDown();
    }
    // Reads the file anew on each call, so a value kept from before an operation can be compared
    // with what is on disk afterwards.
    std::optional<PlistValue> snapshot() { return PlistValue::readFile(snapshotPath()); }

    testsupport::AddressBookStubServer _server;
};

TEST_F(ContactsDetectorTest, FirstBackupPostsEveryPersonAsNewAndKeepsTheSnapshot)
{
    add("Alice", "A", "111");
    add("Bob", "B");

    auto result = _engine.checkChangesAndPost();
    ASSERT_TRUE(result.isDictionary());
    EXPECT_EQ(*result.dictionary(), (PlistDictionary { { "NEW", 2 } }));
    // The order matters: the upload goes out first and the status is asked for after it.
    EXPECT_EQ(_server.requests(), (std::vector<std::string> { "POST upload", "GET status" }));

    auto body = _server.uploads().front();
    EXPECT_EQ(*body.get("name"), PlistValue(""));
    EXPECT_EQ(*body.get("description"), PlistValue(""));
    // Both checks stand in one assertion because the pointer may be null; the type is looked at
    // once the entry is known to exist.
    ASSERT_TRUE(body.get("version") && body.get("version")->isReal());
    EXPECT_EQ(statusesOf(_server.lastContent()), (std::vector<std::string> { "NEW Alice", "NEW Bob" }));

    auto stored = snapshot();
    ASSERT_TRUE(stored && stored->isArray());
    // With no earlier snapshot everyone is uploaded as NEW, so here the stored list and the
    // uploaded one are equal. After a later backup they differ, since the upload then holds the
    // changes alone.
    EXPECT_EQ(stored->array(), _server.lastContent());
    EXPECT_EQ(_engine.localContactsCount(), 2);
    EXPECT_EQ(_engine.serverContactsCount(), 2);
    // Reading 0, 0, 20; walking once (no snapshot); then 85 and 100.
    EXPECT_EQ(progress(), (std::vector<int> { 0, 0, 20, 40, 85, 100 }));
}

TEST_F(ContactsDetectorTest, LaterBackupsPostOnlyWhatChanged)
{
    auto alice = add("Alice", "A");
    auto bob = add("Bob", "B");
    add("Carol", "C");
    ASSERT_TRUE(_engine.checkChangesAndPost().isDictionary());

    rename(alice, "Alicia");
    // Each backup compares with the snapshot the previous one stored. This one sees Alice's edit,
    // and the next one sees Bob's removal without reporting Alice again.
    auto edited = _engine.checkChangesAndPost();
    ASSERT_TRUE(edited.isDictionary());
    EXPECT_EQ(*edited.dictionary(), (PlistDictionary { { "UPDATE", 1 } }));
    EXPECT_EQ(statusesOf(_server.lastContent()), (std::vector<std::string> { "UPDATE Alicia" }));

    ASSERT_TRUE(_book->removePerson(bob));
    auto deleted = _engine.checkChangesAndPost();
    ASSERT_TRUE(deleted.isDictionary());
    EXPECT_EQ(*deleted.dictionary(), (PlistDictionary { { "DELETE", 1 } }));
    // Bob is no longer in the book at this point, so his name in the upload can come from nowhere
    // but the snapshot.
    EXPECT_EQ(statusesOf(_server.lastContent()), (std::vector<std::string> { "DELETE Bob" }));
    EXPECT_EQ(_engine.serverContactsCount(), 2);
    EXPECT_EQ(_engine.localContactsCount(), 2);
}

TEST_F(ContactsDetectorTest, ABackupWithNoChangeSaysSoAndSendsNothing)
{
    add("Alice", "A");
    // This first backup creates the snapshot that the second one finds unchanged. Its requests are
    // cleared below, so the empty list further down speaks for the second backup alone.
    ASSERT_TRUE(_engine.checkChangesAndPost().isDictionary());
    auto before = snapshot();
    _server.clearRequests();

    auto result = _engine.checkChangesAndPost();
    // Having nothing to upload is reported as an error result with its own message, not as an
    // empty dictionary. Code that shows errors to the user meets this one after an ordinary backup
    // without changes.
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(*result.error(), Error::system("备份已完成"));
    EXPECT_TRUE(_server.requests().empty());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ContactsDetectorTest, AFailedUploadLeavesTheSnapshotSoTheNextBackupPostsTheSameChanges)
{
    auto alice = add("Alice", "A");
    ASSERT_TRUE(_engine.checkChangesAndPost().isDictionary());
    auto before = snapshot();
    rename(alice, "Alicia");

    pointAtServer(closedServerUrl());
    auto failed = _engine.checkChangesAndPost();
    ASSERT_TRUE(failed.isError());
    // An error from the transport is passed on with its domain, unlike the engine's own messages,
    // which are made with Error::system.
    EXPECT_FALSE(failed.error()->domain.empty()) << "the transport's own error";
    EXPECT_EQ(snapshot(), before);

    pointAtServer(_server.baseUrl());
    // Alicia still differs from the old snapshot, so the edit is found again. Had the failed
    // attempt stored a new snapshot, this backup would see no change and the server would never
    // get the edit.
    auto retried = _engine.checkChangesAndPost();
    ASSERT_TRUE(retried.isDictionary());
    EXPECT_EQ(statusesOf(_server.lastContent()), (std::vector<std::string> { "UPDATE Alicia" }));
}

// A snapshot that cannot be read is no reason to lose it: the backup posts everyone as new, and
// the unreadable file is moved aside before the new snapshot takes its place.
TEST_F(ContactsDetectorTest, AnUnreadableSnapshotIsMovedAsideAndTheBackupPostsEveryone)
{
    add("Alice", "A");
    add("Bob", "B");
    // The list and the dictionary are left open, so the text begins like a property list but does
    // not parse as one.
    const std::string cutShort = "<?xml version=\"1.0\"?><plist><array><dict><key>200</key>";
    // No backup has run yet in this test, so the folder for the snapshot may not exist, and
    // opening the stream would then fail without a message.
    std::filesystem::create_directories(snapshotPath().parent_path());
    {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the engine reads the file.
        std::ofstream(snapshotPath()) << cutShort;
    }

    auto result = _engine.checkChangesAndPost();
    ASSERT_TRUE(result.isDictionary());
    EXPECT_EQ(*result.dictionary(), (PlistDictionary { { "NEW", 2 } }));
    ASSERT_TRUE(snapshot() && snapshot()->isArray());
    EXPECT_EQ(snapshot()->array().size(), 2u);
    std::vector<std::string> aside;
    // The name is matched by its beginning, since what follows the dash is not fixed: rfind with
    // position 0 can match at the start alone. Comparing the whole list below also proves that
    // exactly one file was moved aside, with its bytes intact.
    for (const auto& entry : std::filesystem::directory_iterator(snapshotPath().parent_path()))
        if (entry.path().filename().string().rfind("LastPostedContactsFile.xml.unreadable-", 0) == 0)
            aside.push_back(readBytes(entry.path()));
    EXPECT_EQ(aside, (std::vector<std::string> { cutShort }));
}

TEST_F(ContactsDetectorTest, WithoutAServerAddressEveryOperationFails)
{
    // Takes back the address that SetUp stored. Alice is added so that a backup would have
    // something to send.
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, std::nullopt);
    add("Alice", "A");
    const Error noServer = Error::system("没有服务器地址，请先加入系统");
    EXPECT_EQ(*_engine.checkChangesAndPost().error(), noServer);
    EXPECT_EQ(*_engine.restoreFromServer().error(), noServer);
    EXPECT_EQ(*_engine.checkLocalAndServerContactsInfo().error(), noServer);
    EXPECT_FALSE(std::filesystem::exists(snapshotPath()));
}

TEST_F(ContactsDetectorTest, ABookThatCannotBeOpenedFailsInsteadOfReadingAsEmpty)
{
    add("Alice", "A");
    add("Bob", "B");
    ASSERT_TRUE(_engine.checkChangesAndPost().isDictionary());
    auto before = snapshot();
    _server.clearRequests();
    // A folder where the database belongs: the book cannot be opened.
    _book.reset();
    // SQLite keeps its -wal and -shm files beside the database. The path itself must be free
    // before a folder can be created there, and the book was released above so that this test
    // holds no handle on it.
    for (const char* suffix : { "", "-wal", "-shm" })
        std::filesystem::remove(AddressBook::defaultPath().string() + suffix);
    std::filesystem::create_directories(AddressBook::defaultPath());
    // Checks the setup itself: if the book still opened, the expectations below would prove
    // nothing.
    ASSERT_FALSE(AddressBook::open());

    const Error unavailable = Error::system("无法打开通讯录");
    // Read as empty, the book would lack both persons of the snapshot, and the backup would upload
    // two deletions. The error must therefore come before the comparison.
    auto backup = _engine.checkChangesAndPost();
    ASSERT_TRUE(backup.isError());
    EXPECT_EQ(*backup.error(), unavailable);
    EXPECT_TRUE(_server.requests().empty()) << "nobody may be posted as deleted";
    EXPECT_EQ(snapshot(), before);

    auto restore = _engine.restoreFromServer();
    ASSERT_TRUE(restore.isError());
    EXPECT_EQ(*restore.error(), unavailable);
    EXPECT_TRUE(_server.idMaps().empty());
}

TEST_F(ContactsDetectorTest, RestoreOntoAnEmptiedBookBringsEveryoneBackAndPostsTheIdMap)
{
    auto alice = add("Alice", "A", "111");
    auto bob = add("Bob", "B");
    ASSERT_TRUE(_engine.checkChangesAndPost().isDictionary());
    // Removing the two persons below touches the book, not the snapshot, which still lists both of
    // them when the restore begins.
    auto snapshotBefore = snapshot();
    _book->removePerson(alice);
    _book->removePerson(bob);
    _server.clearRequests();
    progress();
    // Drops the values the backup recorded, so that the list checked at the end belongs to the
    // restore alone.
    _progress.clear();

    auto result = _engine.restoreFromServer();
    ASSERT_TRUE(result.isDictionary());
    EXPECT_EQ(*result.dictionary(), (PlistDictionary { { "NEW", 2 } }));
    // The version in the second request comes from the answer to the first. The POST carries the
    // id map and comes last, because the new identifiers exist once the persons have been added.
    EXPECT_EQ(_server.requests(), (std::vector<std::string> { "GET status", "GET version=v1", "POST type=update" }));

    auto people = _book->copyArrayOfAllPeople();
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0].text(kABPersonFirstNameProperty), "Alice");
    EXPECT_EQ(
        people[0].entries(kABPersonPhoneProperty), (std::vector<AddressBookEntry> { { "手机", PlistValue("111") } }));
    EXPECT_EQ(people[1].text(kABPersonFirstNameProperty), "Bob");
    // The keys are the identifiers the backup used, the values those the book has given the
    // restored persons. The server needs the pair to recognise the same person in later backups.
    PlistDictionary expectedMap { { std::to_string(alice), PlistValue(people[0].recordId()) },
        { std::to_string(bob), PlistValue(people[1].recordId()) } };
    ASSERT_EQ(_server.idMaps().size(), 1u);
    EXPECT_EQ(_server.idMaps().front().dictionary(), expectedMap);

    EXPECT_EQ(_engine.localContactsCount(), 2);
    EXPECT_EQ(_engine.serverContactsCount(), 2);
    EXPECT_EQ(snapshot(), snapshotBefore) << "a restore never moves the snapshot";
    // 0; 20; reading an empty book (20); two server records at 60 and 75; 100.
    EXPECT_EQ(progress(), (std::vector<int> { 0, 20, 20, 60, 75, 100 }));
}

TEST_F(ContactsDetectorTest, RestoreUpdatesChangedPersonsLeavesEqualOnesAndSkipsDeletions)
{
    auto alice = add("Alice", "A");
    auto bob = add("Bob", "B", "222");
    auto alsoHere = add("Dave", "D");
    // Taken from the book now, so that the server's copy carries exactly the fields and dates the
    // book has. Alice's copy goes to the server as it is and must count as equal.
    auto alsoHereRecord = ContactRecord::fromPerson(*_book->personWithRecordId(alsoHere));
    auto aliceRecord = ContactRecord::fromPerson(*_book->personWithRecordId(alice));
    // The server's Bob has a new phone and an older date; Alice is as here; Carol was deleted.
    auto bobRecord = ContactRecord::fromPerson(*_book->personWithRecordId(bob));
    bobRecord.set(ContactRecord::keyOf(kABPersonModificationDateProperty), PlistValue(PlistDate { 1000000000 }));
    bobRecord.set(ContactRecord::keyOf(kABPersonPhoneProperty), PlistArray { PlistDictionary { { "手机", "333" } } });
    PlistDictionary carol { { "200", 99 }, { "100", "DELETE" }, { firstNameKey, "Carol" } };
    auto deletedDave = ContactRecord::withStatus(alsoHereRecord, "DELETE");
    // Four records for four outcomes: Alice is equal, Bob is updated, Carol is deleted and unknown
    // here, Dave is deleted on the server but present here. Two of them are not DELETE, hence the
    // server count of 2 below.
    _server.setState({ aliceRecord, bobRecord, carol, deletedDave });

    auto result = _engine.restoreFromServer();
    ASSERT_TRUE(result.isDictionary());
    EXPECT_EQ(*result.dictionary(), (PlistDictionary { { "UPDATE", 1 } }));
    // The server's phone wins although its date is the older one: a restore brings back the backup
    // and does not ask which side is newer.
    EXPECT_EQ(_book->personWithRecordId(bob)->entries(kABPersonPhoneProperty),
        (std::vector<AddressBookEntry> { { "手机", PlistValue("333") } }));
    EXPECT_EQ(_book->personWithRecordId(alice)->modificationDate(), aliceRecord.find("9")->date()) << "left alone";
    EXPECT_TRUE(_book->personWithRecordId(alsoHere)) << "a DELETE record never deletes a local person";
    EXPECT_EQ(_book->personCount(), 3);
    EXPECT_EQ(_engine.serverContactsCount(), 2) << "DELETE records do not count";
    EXPECT_EQ(_engine.localContactsCount(), 3);
    // Nobody was added, so no identifier changed and there is no map to post.
    EXPECT_TRUE(_server.idMaps().empty());
}

TEST_F(ContactsDetectorTest, RestoreNeverOverwritesADifferentPersonUnderTheSameIdentifier)
{
    // Another handset's backup: its person 1 is Zoe, ours is Alice.
    auto alice = add("Alice", "A", "111");
    PlistDictionary zoe { { "200", PlistValue(alice) }, { "100", "NEW" }, { firstNameKey, "Zoe" },
        { ContactRecord::keyOf(kABPersonModificationDateProperty), PlistValue(PlistDate { 1000000000 }) } };
    _server.setState({ zoe });

    auto result = _engine.restoreFromServer();
    ASSERT_TRUE(result.isDictionary());
    // NEW and not UPDATE: the identifier matches but the first name does not, so Zoe is added
    // beside Alice.
    EXPECT_EQ(*result.dictionary(), (PlistDictionary { { "NEW", 1 } }));
    auto people = _book->copyArrayOfAllPeople();
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0].text(kABPersonFirstNameProperty), "Alice");
    EXPECT_EQ(people[0].entries(kABPersonPhoneProperty).size(), 1u);
    EXPECT_EQ(people[1].text(kABPersonFirstNameProperty), "Zoe");
    ASSERT_EQ(_server.idMaps().size(), 1u);
    // The key is the number both persons shared, and it points to Zoe's new one. Without this
    // entry the server would keep Zoe under the identifier that belongs to Alice in this book.
    EXPECT_EQ(_server.idMaps().front().dictionary(),
        (PlistDictionary { { std::to_string(alice), PlistValue(people[1].recordId()) } }));
}

// Names make the person, not the company: someone who changed employer since the backup is
// updated in place, not doubled; people known by a company alone are still told apart by it.
TEST_F(ContactsDetectorTest, RestoreMatchesByNamesWhateverTheCompany)
{
    const auto organisationKey = ContactRecord::keyOf(kABPersonOrganizationProperty);
    struct Case {
        const char* name;
        std::string localFirst, localCompany, serverFirst, serverCompany;
        int people;
    };
    // The local and the server record share an identifier in each case, so names and company alone
    // decide whether one person remains or two. In the third case both have no name and the
    // companies differ, which gives two.
    for (const Case& c : { Case { "company changed here", "Alice", "New Co", "Alice", "Old Co", 1 },
             Case { "company only on the server", "Alice", "", "Alice", "Old Co", 1 },
             Case { "two companies, no names", "", "New Co", "", "Old Co", 2 },
             Case { "same company, no names", "", "Old Co", "", "Old Co", 1 } }) {
        SCOPED_TRACE(c.name);
        // The cases share one book, so each begins by emptying it; otherwise the person count
        // would add up from case to case.
        for (const auto& person : _book->copyArrayOfAllPeople())
            _book->removePerson(person.recordId());
        AddressBookPerson person;
        // An empty string in the table means the property is not set at all, which is not the same
        // as a property holding an empty text.
        if (!c.localFirst.empty())
            person.setValue(kABPersonFirstNameProperty, PlistValue(c.localFirst));
        if (!c.localCompany.empty())
            person.setValue(kABPersonOrganizationProperty, PlistValue(c.localCompany));
        person.setEntries(kABPersonPhoneProperty, { { "手机", PlistValue("111") } });
        auto id = _book->addPerson(person);
        ASSERT_TRUE(id);
        PlistDictionary record { { "200", PlistValue(*id) }, { "100", "NEW" },
            { ContactRecord::keyOf(kABPersonModificationDateProperty), PlistValue(PlistDate { 1000000000 }) },
            { ContactRecord::keyOf(kABPersonPhoneProperty), PlistArray { PlistDictionary { { "手机", "222" } } } } };
        if (!c.serverFirst.empty())
            record.set(firstNameKey, PlistValue(c.serverFirst));
        record.set(organisationKey, PlistValue(c.serverCompany));
        _server.setState({ record });
        ASSERT_TRUE(_engine.restoreFromServer().isDictionary());
        EXPECT_EQ(_book->personCount(), c.people);
        // The phone tells the two outcomes apart. With one person, the local entry has taken the
        // server's 222; with two, the local one must still have 111, as the server's person was
        // added separately.
        if (c.people == 1)
            EXPECT_EQ(_book->personWithRecordId(*id)->entries(kABPersonPhoneProperty).front().value.text(), "222");
        else
            EXPECT_EQ(_book->personWithRecordId(*id)->entries(kABPersonPhoneProperty).front().value.text(), "111");
    }
}

// A person a restore wrote carries the date of the write, the server's copy the date of the
// backup: the second restore must still see the person as the server has them.
TEST_F(ContactsDetectorTest, ARestoreAfterARestoreChangesNothingWhateverTheDates)
{
    const auto dateKey = ContactRecord::keyOf(kABPersonModificationDateProperty);
    const PlistValue longAgo(PlistDate { 1000000000 });
    auto bob = add("Bob", "B", "222");
    // Alice as another client posted her: a raw phone label, a birthday with fractions.
    PlistDictionary alice { { "200", 7 }, { "100", "NEW" }, { firstNameKey, "Alice" }, { dateKey, longAgo },
        { ContactRecord::keyOf(kABPersonBirthdayProperty), PlistValue(PlistDate { 478483200.25 }) },
        { ContactRecord::keyOf(kABPersonPhoneProperty), PlistArray { PlistDictionary { { "mobile", "111" } } } } };
    auto bobRecord = ContactRecord::fromPerson(*_book->personWithRecordId(bob));
    bobRecord.set(dateKey, longAgo);
    bobRecord.set(ContactRecord::keyOf(kABPersonPhoneProperty), PlistArray { PlistDictionary { { "手机", "333" } } });
    _server.setState({ alice, bobRecord });

    auto first = _engine.restoreFromServer();
    ASSERT_TRUE(first.isDictionary());
    EXPECT_EQ(*first.dictionary(), (PlistDictionary { { "NEW", 1 }, { "UPDATE", 1 } }));
    // The server renumbers Alice by the id map, as the real one does.
    ASSERT_EQ(_server.idMaps().size(), 1u);
    // The map's key is "7", the number Alice had on the server. With the old number left in place,
    // the next restore would not find her under it and could add her a second time.
    alice.set("200", *_server.idMaps().front().get("7"));
    _server.setState({ alice, bobRecord });
    const auto bookAfterFirst = _book->copyArrayOfAllPeople();

    // Two rounds, so that a restore which itself alters something shows up in the round after it.
    // An update that writes equal values would still move the modification date, and the
    // comparison of the whole book catches that.
    for (int round = 0; round < 2; ++round) {
        auto again = _engine.restoreFromServer();
        ASSERT_TRUE(again.isDictionary());
        EXPECT_TRUE(again.dictionary()->empty()) << round;
        EXPECT_EQ(_book->copyArrayOfAllPeople(), bookAfterFirst) << "not even a date moves";
    }
}

// The preview counts what the restore then does, on every kind of record, and changes nothing.
TEST_F(ContactsDetectorTest, ThePreviewCountsWhatTheRestoreThenDoes)
{
    const auto dateKey = ContactRecord::keyOf(kABPersonModificationDateProperty);
    auto alice = add("Alice", "A");
    auto bob = add("Bob", "B", "222");
    auto carol = add("Carol", "C");
    add("Dave", "D"); // not on the server at all
    auto aliceRecord = ContactRecord::fromPerson(*_book->personWithRecordId(alice));
    auto bobRecord = ContactRecord::fromPerson(*_book->personWithRecordId(bob));
    bobRecord.set(dateKey, PlistValue(PlistDate { 1000000000 }));
    bobRecord.set(ContactRecord::keyOf(kABPersonPhoneProperty), PlistArray { PlistDictionary { { "手机", "333" } } });
    PlistDictionary zoe { { "200", PlistValue(carol) }, { "100", "NEW" }, { firstNameKey, "Zoe" } }; // not our Carol
    PlistDictionary erin { { "200", 40 }, { "100", "UPDATE" }, { firstNameKey, "Erin" } };
    PlistDictionary gone { { "200", 41 }, { "100", "DELETE" }, { firstNameKey, "Gone" } };
    // Alice is equal, Bob is an update, and Zoe is new because Carol holds her identifier. Erin is
    // new too, although her status says UPDATE, since nobody here is number 40. Gone is skipped as
    // a deletion.
    _server.setState({ aliceRecord, bobRecord, zoe, erin, gone });
    const auto bookBefore = _book->copyArrayOfAllPeople();
    progress();
    _progress.clear();
    _server.clearRequests();

    auto preview = _engine.previewRestore();
    ASSERT_TRUE(preview.isDictionary()) << (preview.error() ? preview.error()->description : "");
    // UNCHANGED counts persons of the book, not server records: of the four here Bob is updated,
    // which leaves Alice, Carol and Dave. The two NEW ones make six persons after the restore.
    EXPECT_EQ(*preview.dictionary(), (PlistDictionary { { "NEW", 2 }, { "UPDATE", 1 }, { "UNCHANGED", 3 } }));
    EXPECT_EQ(_book->copyArrayOfAllPeople(), bookBefore);
    // Two reads and no POST: the preview fetches the same data as a restore but adds nobody, so it
    // has no id map to send.
    EXPECT_EQ(_server.requests(), (std::vector<std::string> { "GET status", "GET version=v0" }));
    EXPECT_TRUE(progress().empty()) << "the progress bar belongs to the restore";

    auto restored = _engine.restoreFromServer();
    ASSERT_TRUE(restored.isDictionary());
    EXPECT_EQ(*restored.dictionary(), (PlistDictionary { { "NEW", 2 }, { "UPDATE", 1 } }));
    EXPECT_EQ(_book->personCount(), 6);

    // Failures are the restore's own.
    _server.setAnswerCodes(500, 200, 200);
    // The three codes belong to the status, records and upload answers, in that order, so the
    // preview fails at its first request.
    auto failed = _engine.previewRestore();
    ASSERT_TRUE(failed.isError());
    EXPECT_EQ(failed.error()->description, ContactsDetector::serverStatusMessage(500));
}

TEST_F(ContactsDetectorTest, ThePreviewInTheBackgroundAnswersOnTheMainThread)
{
    add("Alice", "A");
    // The callback writes to this variable by reference, so the test has to wait below until it
    // has run. The optional tells an answer that has not come yet from one that holds an error.
    std::optional<Result> answered;
    auto mainThread = std::this_thread::get_id();
    _engine.previewRestoreInBackground([&](const Result& result) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        answered = result;
    });
    // The answer is delivered on the main thread, which is this one, so the main loop has to run
    // while waiting; a plain blocking wait would keep the callback from being called.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return answered.has_value(); }));
    ASSERT_TRUE(answered->isDictionary());
    // A preview names all three counts even when they are zero, while a restore leaves out what
    // did not happen.
    EXPECT_EQ(*answered->dictionary(), (PlistDictionary { { "NEW", 0 }, { "UPDATE", 0 }, { "UNCHANGED", 1 } }));
}

TEST_F(ContactsDetectorTest, RestoreReadsOddStatusAnswersAsTheyAreMeant)
{
    add("Alice", "A");
    struct Case {
        const char* name;
        std::string statusBody;
        std::vector<std::string> requests;
        int serverCount;
    };
    // With an empty version key the count of 7 is taken over, but there is no version to ask for,
    // so the restore ends after one request. In the last case the version is fetched and brings no
    // records, and the count of 3 from the status gives way to 0, the number of records received.
    const Case cases[] = {
        { "an empty dictionary (no backup yet)", PlistValue(PlistDictionary {}).toXml(), { "GET status" }, 0 },
        { "empty version key", PlistValue(PlistDictionary { { "", 7 } }).toXml(), { "GET status" }, 7 },
        { "count as text", PlistValue(PlistDictionary { { "", "12" } }).toXml(), { "GET status" }, 12 },
        // A version from the answer stays one query value.
        { "version with separators", PlistValue(PlistDictionary { { "v 1&x=2", 3 } }).toXml(),
            { "GET status", "GET version=v 1&x=2" }, 0 },
    };
    for (const auto& c : cases) {
        _server.setStatusBody(c.statusBody);
        _server.clearRequests();
        auto result = _engine.restoreFromServer();
        ASSERT_TRUE(result.isDictionary()) << c.name;
        // Finding nothing to restore is a success with an empty dictionary, unlike a backup that
        // finds nothing to send.
        EXPECT_TRUE(result.dictionary()->empty()) << c.name;
        EXPECT_EQ(_server.requests(), c.requests) << c.name;
        EXPECT_EQ(_engine.serverContactsCount(), c.serverCount) << c.name;
        EXPECT_EQ(_book->personCount(), 1) << c.name;
    }
}

// An answer that is not a success (an HTTP error status, a refusal, a body the endpoint never
// sends) ends the task with an error and changes nothing: not the snapshot, not the book, not the
// counts the screen shows.
TEST_F(ContactsDetectorTest, AnAnswerThatIsNoSuccessFailsTheTaskAndChangesNothing)
{
    auto alice = add("Alice", "A");
    // Gives the test a snapshot and known counts to protect. The rename after it leaves one change
    // waiting, so the backup cases really reach the upload.
    ASSERT_TRUE(_engine.checkChangesAndPost().isDictionary());
    rename(alice, "Alicia");
    // The server also holds Zoe, whom a restore would add.
    auto zoe = ContactRecord::withStatus(ContactRecord::fromPerson(testsupport::makePerson("Zoe", "Z")), "NEW");
    // This person was made outside the book, so the identifier is set by hand to a number that
    // differs from Alice's.
    zoe.set(ContactRecord::recordIdKey, PlistValue(500));
    _server.setState({ ContactRecord::fromPerson(*_book->personWithRecordId(alice)), zoe });

    enum Operation { Backup, Restore, Count };
    // A body left unset lets the stub give its usual answer, while an empty string is sent as an
    // empty body. That is why the bodies are optional and not plain strings.
    struct Case {
        const char* name;
        Operation operation;
        int statusCode, recordsCode, uploadCode;
        std::optional<std::string> statusBody, recordsBody;
        std::string uploadBody;
        std::string expected;
    };
    const std::string failed = ContactsDetector::serverStatusMessage(500);
    const std::string unexpected = ContactsDetector::unexpectedAnswerMessage;
    const std::string page = "<html><body>Service Unavailable</body></html>";
    // The HTTP status is judged before the body: a 404 with a readable body still fails. With a
    // 200, the records must also parse and contain a list, or the task ends with the general
    // message about an unexpected answer.
    const Case cases[] = {
        { "upload answered 500", Backup, 200, 200, 500, {}, {}, "", failed },
        { "upload refused", Backup, 200, 200, 400, {}, {}, "request body too large\n",
            ContactsDetector::serverStatusMessage(400) },
        { "status answered 500", Restore, 500, 200, 200, {}, {}, "", failed },
        { "records answered 404", Restore, 200, 404, 200, {}, {}, "", ContactsDetector::serverStatusMessage(404) },
        { "records are an empty body", Restore, 200, 200, 200, {}, "", "", unexpected },
        { "records are an error page", Restore, 200, 200, 200, {}, page, "", unexpected },
        { "records without a list", Restore, 200, 200, 200, {},
            PlistValue(PlistDictionary { { "recordlist", "no" } }).toXml(), "", unexpected },
        { "count's status answered 503", Count, 503, 200, 200, {}, {}, "", ContactsDetector::serverStatusMessage(503) },
        { "status answered 404 with a good body", Count, 404, 200, 200, {}, {}, "",
            ContactsDetector::serverStatusMessage(404) },
        { "records answered 200 as a page", Restore, 200, 200, 200, {}, "ok", "", unexpected },
    };
    // Compared as raw bytes, so that even a rewrite with equal content would show. The book is
    // copied after the rename and therefore includes the waiting change.
    const auto snapshotBefore = readBytes(snapshotPath());
    const auto bookBefore = _book->copyArrayOfAllPeople();
    const int serverCountBefore = _engine.serverContactsCount();
    const int localCountBefore = _engine.localContactsCount();
    for (const auto& c : cases) {
        // All codes and bodies are set again in each round, because the stub keeps them until they
        // are replaced and a case would otherwise inherit the one before.
        _server.setAnswerCodes(c.statusCode, c.recordsCode, c.uploadCode);
        _server.setStatusBody(c.statusBody);
        _server.setRecordsBody(c.recordsBody);
        _server.setUploadAnswer(c.uploadBody);
        auto result = c.operation == Backup ? _engine.checkChangesAndPost()
            : c.operation == Restore        ? _engine.restoreFromServer()
                                            : _engine.checkLocalAndServerContactsInfo();
        ASSERT_TRUE(result.isError()) << c.name;
        EXPECT_EQ(*result.error(), Error::system(c.expected)) << c.name;
        EXPECT_EQ(readBytes(snapshotPath()), snapshotBefore) << c.name;
        EXPECT_EQ(_book->copyArrayOfAllPeople(), bookBefore) << c.name;
        EXPECT_TRUE(_server.idMaps().empty()) << c.name;
        // The counts must hold through the failed restores and counts as well: a 503 does not mean
        // that the server has nobody.
        EXPECT_EQ(_engine.serverContactsCount(), serverCountBefore) << c.name;
        EXPECT_EQ(_engine.localContactsCount(), localCountBefore) << c.name;
    }

    // The same server, answering again: the backup posts the change that failed.
    _server.setAnswerCodes(200, 200, 200);
    // Unsetting the bodies returns the stub to its own answers; the codes alone would leave the
    // last case's page in place.
    _server.setStatusBody(std::nullopt);
    _server.setRecordsBody(std::nullopt);
    _server.setUploadAnswer(PlistValue(PlistDictionary { { "status", "ok" } }).toXml());
    // The failed uploads left the old snapshot, and the failed restores left Alicia in the book,
    // so the comparison still yields the one update.
    auto retried = _engine.checkChangesAndPost();
    ASSERT_TRUE(retried.isDictionary());
    EXPECT_EQ(statusesOf(_server.lastContent()), (std::vector<std::string> { "UPDATE Alicia" }));
}

// With a success status the upload's answer says all: its body is not examined. A status answer
// that is empty or no dictionary is no answer: nothing on the server to count or restore.
TEST_F(ContactsDetectorTest, ASuccessStatusIsAllAnUploadNeedsAndAnUnreadableStatusIsNoBackup)
{
    // Plain text, a web page, an empty body, JSON and a property list without a dictionary: none
    // of them is the dictionary the stub is given elsewhere, and all must pass.
    const std::string uploadAnswers[]
        = { "ok", "<html><body>saved</body></html>", "", "[1, 2]", PlistValue(PlistArray { "saved" }).toXml() };
    int person = 0;
    for (const auto& answer : uploadAnswers) {
        // Each round needs a new person, since a backup without changes ends in an error and sends
        // nothing. The counter also serves as the expected size of the book at the end.
        add("Person" + std::to_string(person), std::to_string(person));
        ++person;
        _server.setUploadAnswer(answer);
        auto result = _engine.checkChangesAndPost();
        ASSERT_TRUE(result.isDictionary()) << answer;
        ASSERT_TRUE(result.dictionary()->contains("NEW")) << answer;
        // Had the previous round been taken for a failure, its person would still be missing from
        // the snapshot and this count would be 2.
        EXPECT_EQ(result.dictionary()->find("NEW")->text(), "1") << answer << ": the snapshot moved on, one new person";
    }

    const std::string statusAnswers[] = { "", "ok", "<html><body>no backup</body></html>",
        PlistValue(PlistArray { 1 }).toXml(), PlistValue("text").toXml() };
    for (const auto& answer : statusAnswers) {
        _server.setStatusBody(answer);
        _server.clearRequests();
        EXPECT_TRUE(_engine.checkLocalAndServerContactsInfo().isNothing()) << answer;
        // The backups above left a server count other than zero, so the first round shows that it
        // is really set back and not just left alone.
        EXPECT_EQ(_engine.serverContactsCount(), 0) << answer;
        auto restored = _engine.restoreFromServer();
        ASSERT_TRUE(restored.isDictionary()) << answer;
        EXPECT_TRUE(restored.dictionary()->empty()) << answer;
        // One request comes from the count and one from the restore. Neither goes on to ask for a
        // version, as none was named.
        EXPECT_EQ(_server.requests(), (std::vector<std::string> { "GET status", "GET status" })) << answer;
        EXPECT_EQ(_book->personCount(), person) << answer;
    }
}

TEST_F(ContactsDetectorTest, RestoreHandsBackAFailedStatusRequest)
{
    add("Alice", "A");
    pointAtServer(closedServerUrl());
    auto result = _engine.restoreFromServer();
    ASSERT_TRUE(result.isError());
    // A domain that is not empty is enough here; the exact error depends on the transport.
    EXPECT_FALSE(result.error()->domain.empty());
    EXPECT_EQ(_book->personCount(), 1);
}

TEST_F(ContactsDetectorTest, CountLearnsBothSides)
{
    add("Alice", "A");
    add("Bob", "B");
    struct Case {
        std::string statusBody;
        int serverCount;
    };
    // The order of the cases matters: the second answer is not a number, and the 40 it expects is
    // what the first case left in the engine.
    const Case cases[] = {
        { PlistValue(PlistDictionary { { "v3", 40 }, { "v2", 30 } }).toXml(), 40 }, // only the first entry counts
        { PlistValue(PlistDictionary { { "v3", "oops" } }).toXml(), 40 }, // not a number: kept
        { PlistValue(PlistDictionary {}).toXml(), 0 }, // no backup yet
    };
    for (const auto& c : cases) {
        _server.setStatusBody(c.statusBody);
        EXPECT_TRUE(_engine.checkLocalAndServerContactsInfo().isNothing());
        EXPECT_EQ(_engine.serverContactsCount(), c.serverCount);
        // The local side is counted from the book, so it is 2 whatever the server says.
        EXPECT_EQ(_engine.localContactsCount(), 2);
    }
}

TEST_F(ContactsDetectorTest, TaskTypesRunTheEngineThroughTheLoader)
{
    // Connects the contact tasks to the loader's task types, so it comes before the first task is
    // started.
    ContactsTasks::install();
    add("Alice", "A");
    DataLoader loader(DataLoader::Startup::Quiet);
    auto delegate = std::make_shared<testsupport::RecordingDelegate>();
    loader.backupPersonalContacts(delegate);
    // Each task is awaited before the next one starts. This fixes the order of the events and lets
    // the count and the restore see what the backup has uploaded.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return delegate->finishedCount(1); }));
    loader.getLocalAndServerContactsCount(delegate);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return delegate->finishedCount(2); }));
    loader.restorePersonalContacts(delegate);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return delegate->finishedCount(3); }));

    // The numbers are the task types in the order of the calls: 6 for the backup, 11 for the
    // count, 7 for the restore.
    EXPECT_EQ(delegate->events,
        (std::vector<std::string> {
            "started 6", "finished 6", "started 11", "finished 11", "started 7", "finished 7" }));
    EXPECT_EQ(*delegate->results[0].dictionary(), (PlistDictionary { { "NEW", 1 } }));
    EXPECT_TRUE(delegate->results[1].isNothing());
    // Alice is the same on both sides after the backup, so the restore succeeds with nothing to
    // report.
    EXPECT_TRUE(delegate->results[2].dictionary()->empty());
    // The tasks work on the engine that detector() returns, so the counts are read there.
    EXPECT_EQ(ContactsDetector::detector().localContactsCount(), 1);
    EXPECT_EQ(ContactsDetector::detector().serverContactsCount(), 1);
}

} // namespace
