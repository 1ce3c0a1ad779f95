/*
 * These tests feed small contact lists to ContactsDetector::changedContacts and check the two
 * things it hands back: the upload list as return value and the counts per status in the changes
 * dictionary. Current records are compared with the snapshot's by the identifier under "200", and
 * a differing modification date turns a match into an UPDATE. The call is static, so no server or
 * address book content is involved. The last test reads the progress values that the comparison
 * leaves with the fixture.
 */
#include "ContactsTestFixture.h"

using namespace veltrane;

namespace {

const std::string modifiedKey = ContactRecord::keyOf(kABPersonModificationDateProperty);

// Two records with the same identifier differ in nothing but the date, so record(2, 11) against
// record(2, 10) is an edit. The status is overwritten in the upload where the comparison finds
// another one.
PlistValue record(int recordId, double modified, const char* status = "NEW")
{
    return PlistDictionary { { "200", recordId }, { "100", status },
        { modifiedKey, PlistValue(PlistDate { modified }) } };
}

// "NEW 1" for each record, in upload order.
std::vector<std::string> summary(const PlistArray& upload)
{
    std::vector<std::string> lines;
    for (const auto& item : upload)
        lines.push_back(item.get("100")->string() + " " + item.get("200")->text());
    return lines;
}

class ContactsComparisonTest : public testsupport::ContactsTest { };

TEST_F(ContactsComparisonTest, WalksBothListsByRecordIdentifier)
{
    struct Case {
        const char* name;
        PlistArray current;
        std::optional<PlistArray> snapshot;
        std::vector<std::string> upload;
        PlistDictionary changes;
    };
    // In the unsorted current case, 3, 1 is compared with 1, 2: person 1 matches, 2 is missing
    // from the current list and 3 from the snapshot, which gives "NEW 3" and "DELETE 2".
    const Case cases[] = {
        { "first backup", { record(1, 10), record(2, 10) }, std::nullopt, { "NEW 1", "NEW 2" }, { { "NEW", 2 } } },
        { "nothing changed", { record(1, 10), record(2, 10) }, PlistArray { record(1, 10), record(2, 10) }, {}, {} },
        { "one edit", { record(1, 10), record(2, 11) }, PlistArray { record(1, 10), record(2, 10) }, { "UPDATE 2" },
            { { "UPDATE", 1 } } },
        { "one deletion", { record(2, 10) }, PlistArray { record(1, 10), record(2, 10) }, { "DELETE 1" },
            { { "DELETE", 1 } } },
        { "all deleted", {}, PlistArray { record(1, 10), record(2, 10) }, { "DELETE 1", "DELETE 2" },
            { { "DELETE", 2 } } },
        { "new, updated and deleted come in that order", { record(1, 11), record(3, 10), record(5, 10) },
            PlistArray { record(1, 10), record(2, 10), record(4, 10) },
            { "NEW 3", "NEW 5", "UPDATE 1", "DELETE 2", "DELETE 4" },
            { { "NEW", 2 }, { "UPDATE", 1 }, { "DELETE", 2 } } },
        // An unsorted snapshot must not make an unchanged person look deleted and new.
        { "unsorted snapshot", { record(1, 10), record(2, 10), record(3, 10) },
            PlistArray { record(3, 10), record(1, 10), record(2, 10) }, {}, {} },
        { "unsorted current", { record(3, 10), record(1, 10) }, PlistArray { record(1, 10), record(2, 10) },
            { "NEW 3", "DELETE 2" }, { { "NEW", 1 }, { "DELETE", 1 } } },
        { "snapshot entries without identifier are ignored", { record(1, 10) },
            PlistArray { PlistValue("junk"), PlistDictionary { { "100", "NEW" } }, record(1, 10) }, {}, {} },
    };
    for (const auto& c : cases) {
        // Declared inside the loop because changedContacts fills it in place; a shared one could
        // carry counts into the next case. A status that did not occur has no entry, not a zero.
        PlistDictionary changes;
        auto upload = ContactsDetector::changedContacts(c.current, c.snapshot, changes);
        EXPECT_EQ(summary(upload), c.upload) << c.name;
        EXPECT_EQ(changes, c.changes) << c.name;
    }
}

TEST_F(ContactsComparisonTest, UpdatesCarryCurrentValuesAndDeletionsTheSnapshots)
{
    PlistArray current { PlistDictionary {
        { "200", 1 }, { "100", "NEW" }, { modifiedKey, PlistValue(PlistDate { 20 }) }, { "1", "Alicia" } } };
    PlistArray snapshot {
        PlistDictionary {
            { "200", 1 }, { "100", "NEW" }, { modifiedKey, PlistValue(PlistDate { 10 }) }, { "1", "Alice" } },
        PlistDictionary {
            { "200", 2 }, { "100", "NEW" }, { modifiedKey, PlistValue(PlistDate { 10 }) }, { "1", "Bob" } },
    };
    PlistDictionary changes;
    auto upload = ContactsDetector::changedContacts(current, snapshot, changes);
    // Stops here on a wrong size, as the lines below index the list. The update comes first, then
    // the deletion, whatever the identifiers.
    ASSERT_EQ(upload.size(), 2u);
    EXPECT_EQ(*upload[0].get("1"), PlistValue("Alicia"));
    EXPECT_EQ(*upload[1].get("1"), PlistValue("Bob"));
    EXPECT_EQ(*upload[1].get("100"), PlistValue("DELETE"));
}

TEST_F(ContactsComparisonTest, PublishesEachStepAndRepeatsItWhileSkippingDeletions)
{
    // Current is 3, 4 and the snapshot 1, 2, 3: persons 1 and 2 are passed as deletions while the
    // current index stays at 0, so 40 repeats.
    PlistArray current { record(3, 10), record(4, 10) };
    PlistArray snapshot { record(1, 10), record(2, 10), record(3, 10) };
    PlistDictionary changes;
    ContactsDetector::changedContacts(current, snapshot, changes);
    // i = 0 three times (two deletions, then the match), then i = 1 with the snapshot exhausted.
    EXPECT_EQ(progress(), (std::vector<int> { 40, 40, 40, 50 }));
}

} // namespace
