// Backup, restore and count against a real veltrane-devserver on loopback.
#include "ContactsTestFixture.h"

#include "Core/TaskHelper.h"
#include "Platform/HttpClient.h"

#include "Support/DevServerProcess.h"

using namespace veltrane;

namespace {

// Key under which ContactRecord files the first name; taken from keyOf() so that lookups in
// records fetched from the server follow the record format.
const std::string firstNameKey = ContactRecord::keyOf(kABPersonFirstNameProperty);

// Fills plain values, a date, labelled entries and nested dictionaries, so a comparison of whole
// records after a restore covers every one of these shapes. The first name also goes into the
// e-mail and web addresses, which makes two persons differ in more than their name.
AddressBookPerson richPerson(const std::string& first)
{
    auto person = testsupport::makePerson(first, "测试", "13800000000");
    person.setValue(kABPersonOrganizationProperty, PlistValue("Veltrane"));
    person.setValue(kABPersonBirthdayProperty, PlistValue(PlistDate { 478483200 }));
    person.setEntries(kABPersonEmailProperty, { { kABWorkLabel, PlistValue(first + "@example.org") } });
    // The empty label is part of the data: the restore test compares whole records, so it has to
    // survive the trip to the server and back.
    person.setEntries(kABPersonURLProperty, { { "", PlistValue("https://example.org/" + first) } });
    person.setEntries(kABPersonAddressProperty,
        { { kABHomeLabel, PlistValue(PlistDictionary { { kABPersonAddressCityKey, "上海" } }) } });
    person.setEntries(kABPersonInstantMessageProperty,
        { { kABWorkLabel,
            PlistValue(PlistDictionary {
                { kABPersonInstantMessageServiceKey, "QQ" }, { kABPersonInstantMessageUsernameKey, "1" } }) } });
    return person;
}

// A record without what a restore cannot carry over (identifier, modification date).
PlistDictionary contentOf(PlistDictionary record)
{
    // Restored people get identifiers above the old ones, so with the identifier left in no
    // restored record would equal its original. The parameter is a copy, so the caller's record
    // keeps both keys.
    record.remove(ContactRecord::recordIdKey);
    record.remove(ContactRecord::keyOf(kABPersonModificationDateProperty));
    return record;
}

class ContactsDevServerTest : public testsupport::ContactsTest {
protected:
    void SetUp() override
    {
        // The base goes first because it resets the shared settings; an address written by
        // pointAtServer() before that would be lost.
        ContactsTest::SetUp();
        // The data directory lies in the test's own home, and a later process started on the same
        // path takes over what this one stored.
        _server.start(_home.path() / "server");
        pointAtServer(_server.baseUrl());
        // The timeout is shared by all tasks of the process, which is why TearDown() sets it
        // again, to 30.
        TaskHelper::setRequestTimeoutSeconds(10);
    }
    void TearDown() override
    {
        TaskHelper::setRequestTimeoutSeconds(30);
        ContactsTest::TearDown();
    }

    // The address-book requests the server has logged, as "GET status", "POST upload"...
    std::vector<std::string> addressBookRequests()
    {
        // The log is narrowed to the address-book path. A missing, unreadable or non-array answer
        // gives an empty list, so two lists being equal proves something only if one of them is
        // also compared with real entries.
        auto answer = HttpClient::get(_server.adminUrl("/devserver/requests?path=/zefa/resource/addressbook"), 10);
        std::vector<std::string> lines;
        auto log = answer.response ? PlistValue::parse(answer.response->body) : std::nullopt;
        if (!log || !log->isArray())
            return lines;
        for (const auto& entry : log->array()) {
            std::string query = entry.textAt("query");
            // The first match wins, so a query holding both "status" and "version=" counts as a
            // status request. An upload is recognised only by the absence of the other three
            // marks.
            std::string what = query.find("status") != std::string::npos ? "status"
                : query.find("version=") != std::string::npos            ? "version"
                : query.find("type=update") != std::string::npos         ? "id map"
                                                                         : "upload";
            lines.push_back(entry.get("method")->text() + " " + what);
        }
        return lines;
    }
    // The status answer is a dictionary keyed by version, and its first key is taken. An error or
    // an empty dictionary gives an empty string.
    std::string statusVersion()
    {
        auto status = ContactsDetector::getLatestContactInfo();
        return status.dictionary() && !status.dictionary()->empty() ? status.dictionary()->begin()->first
                                                                    : std::string();
    }

    // A member of the derived class, so it is destroyed before the base fixture's _home, the
    // directory its server works in.
    testsupport::DevServerProcess _server;
};

// Takes one engine through additions, an edit, a deletion and no change at all. Each backup
// reports only the difference from the previous successful one, so the server's total goes 3, 3, 2
// while the reported changes are 3, 1, 1.
TEST_F(ContactsDevServerTest, BackupsPostNewThenOnlyTheChanges)
{
    auto alice = add("Alice", "A", "111");
    auto bob = add("Bob", "B");
    add("Carol", "C");

    auto first = _engine.checkChangesAndPost();
    // This has to be an ASSERT, since the next line dereferences dictionary(), which an error
    // result does not have.
    ASSERT_TRUE(first.isDictionary()) << (first.error() ? first.error()->description : "");
    EXPECT_EQ(*first.dictionary(), (PlistDictionary { { "NEW", 3 } }));
    EXPECT_EQ(_engine.serverContactsCount(), 3);
    EXPECT_EQ(_engine.localContactsCount(), 3);

    rename(alice, "Alicia");
    auto edited = _engine.checkChangesAndPost();
    ASSERT_TRUE(edited.isDictionary());
    EXPECT_EQ(*edited.dictionary(), (PlistDictionary { { "UPDATE", 1 } }));
    EXPECT_EQ(_engine.serverContactsCount(), 3);

    ASSERT_TRUE(_book->removePerson(bob));
    auto deleted = _engine.checkChangesAndPost();
    ASSERT_TRUE(deleted.isDictionary());
    EXPECT_EQ(*deleted.dictionary(), (PlistDictionary { { "DELETE", 1 } }));
    EXPECT_EQ(_engine.serverContactsCount(), 2);

    // Taken before the idle backup so that the two logs can be compared; a single extra request
    // would make them differ.
    auto before = addressBookRequests();
    auto unchanged = _engine.checkChangesAndPost();
    ASSERT_TRUE(unchanged.isError());
    EXPECT_EQ(unchanged.error()->description, "备份已完成");
    EXPECT_EQ(addressBookRequests(), before) << "nothing is sent when nothing changed";
    // Three successful backups, each an upload followed by a status request. This also rules out
    // that the comparison above passed because both logs came back empty.
    EXPECT_EQ(before,
        (std::vector<std::string> {
            "POST upload", "GET status", "POST upload", "GET status", "POST upload", "GET status" }));

    // The server's latest version holds what the handset holds.
    auto records = ContactsDetector::getContactsOfVersion(statusVersion());
    // Bob was deleted, so Alicia moves to index 0 and Carol to index 1; the order of the records
    // is checked along with their number.
    ASSERT_TRUE(records.isArray());
    ASSERT_EQ(records.array()->size(), 2u);
    EXPECT_EQ(*records.array()->at(0).get(firstNameKey), PlistValue("Alicia"));
    EXPECT_EQ(*records.array()->at(1).get(firstNameKey), PlistValue("Carol"));
}

// The snapshot is what the next backup compares the book with. If a failed upload replaced it, the
// retry would find nothing changed and the new name would not reach the server.
TEST_F(ContactsDevServerTest, AFailedUploadLeavesTheSnapshotForTheNextBackup)
{
    auto alice = add("Alice", "A");
    ASSERT_TRUE(_engine.checkChangesAndPost().isDictionary());
    auto snapshotBefore = PlistValue::readFile(snapshotPath());
    rename(alice, "Alicia");

    _server.stop();
    auto failed = _engine.checkChangesAndPost();
    ASSERT_TRUE(failed.isError());
    // A backup with nothing to send is reported as an error too, so isError() alone would not show
    // that the upload was tried and failed.
    EXPECT_NE(failed.error()->description, "备份已完成");
    EXPECT_EQ(PlistValue::readFile(snapshotPath()), snapshotBefore);

    // The server comes back with its data (a fresh launcher: it picks new ports).
    testsupport::DevServerProcess restarted;
    restarted.start(_home.path() / "server");
    pointAtServer(restarted.baseUrl());
    auto retried = _engine.checkChangesAndPost();
    ASSERT_TRUE(retried.isDictionary()) << (retried.error() ? retried.error()->description : "");
    // UPDATE rather than NEW, because the kept snapshot still knows Alice under her old name.
    EXPECT_EQ(*retried.dictionary(), (PlistDictionary { { "UPDATE", 1 } }));
}

// Empties the book after a backup and expects the restore to rebuild each person field by field,
// then tells the server the new identifiers so that a repeated restore has nothing to do.
TEST_F(ContactsDevServerTest, RestoreOntoAnEmptiedBookBringsEveryoneBack)
{
    std::vector<ABRecordID> originals;
    for (const char* name : { "Alice", "Bob", "Carol" })
        originals.push_back(*_book->addPerson(richPerson(name)));
    ASSERT_TRUE(_engine.checkChangesAndPost().isDictionary());
    // The contents are read before the removal and kept in book order, so that index i can be
    // compared with person i after the restore.
    std::vector<PlistDictionary> backedUp;
    for (const auto& person : _book->copyArrayOfAllPeople())
        backedUp.push_back(contentOf(ContactRecord::fromPerson(person)));
    // No backup follows these removals, so the server still holds all three people.
    for (auto recordId : originals)
        ASSERT_TRUE(_book->removePerson(recordId));

    auto restored = _engine.restoreFromServer();
    ASSERT_TRUE(restored.isDictionary()) << (restored.error() ? restored.error()->description : "");
    EXPECT_EQ(*restored.dictionary(), (PlistDictionary { { "NEW", 3 } }));
    auto people = _book->copyArrayOfAllPeople();
    ASSERT_EQ(people.size(), 3u);
    for (std::size_t i = 0; i < people.size(); ++i) {
        EXPECT_EQ(contentOf(ContactRecord::fromPerson(people[i])), backedUp[i]) << i;
        // Restored people are added as new records with fresh identifiers, each above the highest
        // original one; that is why an id map has to be sent afterwards.
        EXPECT_GT(people[i].recordId(), originals.back());
    }
    EXPECT_EQ(_engine.localContactsCount(), 3);
    EXPECT_EQ(_engine.serverContactsCount(), 3);
    auto requests = addressBookRequests();
    ASSERT_GE(requests.size(), 3u);
    // Only the last three entries belong to the restore; the backup at the start has its own
    // entries before them.
    EXPECT_EQ(std::vector<std::string>(requests.end() - 3, requests.end()),
        (std::vector<std::string> { "GET status", "GET version", "POST id map" }));

    // A second restore finds everyone in place: the server renumbered them by the id map.
    auto again = _engine.restoreFromServer();
    // A restore with nothing to do gives an empty dictionary, unlike checkChangesAndPost(), which
    // reports that case as an error.
    ASSERT_TRUE(again.isDictionary());
    EXPECT_TRUE(again.dictionary()->empty());
    EXPECT_EQ(_book->personCount(), 3);
}

// The server's staged faults and its body limit: every task ends in an error and nothing moves.
TEST_F(ContactsDevServerTest, FaultsAndRefusalsFailEveryTaskAndChangeNothing)
{
    _book->addPerson(richPerson("Alice"));
    _book->addPerson(richPerson("Bob"));
    auto carol = *_book->addPerson(richPerson("Carol"));
    ASSERT_TRUE(_engine.checkChangesAndPost().isDictionary());
    // Leaves a change waiting to be sent. Without one, each backup below would end with the
    // nothing-changed error before it met the fault.
    _book->addPerson(richPerson("Dave"));
    ASSERT_TRUE(_book->removePerson(carol)); // a restore would bring her back
    // Both baselines serve all the cases: as no case may alter the snapshot or the book, the state
    // at the start of each one is the same.
    const auto snapshotBefore = PlistValue::readFile(snapshotPath());
    const auto bookBefore = _book->copyArrayOfAllPeople();
    // The faulty servers are started on this same directory, one after the other, so the first
    // server is stopped beforehand.
    _server.stop();

    struct Case {
        std::vector<std::string> arguments;
        bool backupOnly; // the fault hits the upload alone
    };
    const Case cases[] = {
        { { "--fault", "/zefa/resource/addressbook=500" }, false },
        // A good body under 404: the status counts on these exchanges.
        { { "--fault", "/zefa/resource/addressbook=status-404-good-body" }, false },
        { { "--fault", "/zefa/resource/addressbook=reset" }, false },
        // Four rich persons are well over two kilobytes of property list.
        { { "--max-backup-body", "2048" }, true },
    };
    for (const auto& c : cases) {
        // The last argument tells the cases apart in a failure message: the fault, or the limit of
        // 2048.
        SCOPED_TRACE(c.arguments.back());
        testsupport::DevServerProcess faulty;
        faulty.start(_home.path() / "server", c.arguments);
        pointAtServer(faulty.baseUrl());
        auto backup = _engine.checkChangesAndPost();
        ASSERT_TRUE(backup.isError());
        EXPECT_NE(backup.error()->description, ContactsDetector::nothingChangedMessage);
        EXPECT_EQ(PlistValue::readFile(snapshotPath()), snapshotBefore);
        // With only the upload limited, a restore could go through and bring Carol back, so the
        // checks below do not apply.
        if (c.backupOnly)
            continue;
        EXPECT_TRUE(_engine.restoreFromServer().isError());
        EXPECT_TRUE(_engine.checkLocalAndServerContactsInfo().isError());
        EXPECT_EQ(_book->copyArrayOfAllPeople(), bookBefore);
    }
}

// A successful count carries no result of its own; the numbers are read from the engine
// afterwards. Carol is added after the backup, so 2 on the server against 3 in the book shows that
// the two sides are counted separately.
TEST_F(ContactsDevServerTest, CountLearnsBothSides)
{
    EXPECT_TRUE(_engine.checkLocalAndServerContactsInfo().isNothing());
    EXPECT_EQ(_engine.serverContactsCount(), 0);
    EXPECT_EQ(_engine.localContactsCount(), 0);

    add("Alice", "A");
    add("Bob", "B");
    ASSERT_TRUE(_engine.checkChangesAndPost().isDictionary());
    add("Carol", "C");
    EXPECT_TRUE(_engine.checkLocalAndServerContactsInfo().isNothing());
    EXPECT_EQ(_engine.serverContactsCount(), 2);
    EXPECT_EQ(_engine.localContactsCount(), 3);
}

} // namespace
