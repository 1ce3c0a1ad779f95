/*
 * Checks how a person becomes a backup record, a dictionary with number strings as keys, and how a
 * record is written back into a person. A record holds the person's identifier under "200" and a
 * status under "100"; the field keys come from keyOf(). Some tests send a record through
 * property-list XML and back, as a snapshot would. Others compare modification dates, on the
 * records themselves and on what identityOf() takes from them, and read the identifier.
 */
#include "ContactsTestFixture.h"

#include <cmath>

using namespace veltrane;
using testsupport::makePerson;

namespace {

const std::string phoneKey = ContactRecord::keyOf(kABPersonPhoneProperty);
const std::string modifiedKey = ContactRecord::keyOf(kABPersonModificationDateProperty);

// The "200" and "100" values are the same in each of these records, so a difference between two of
// them can come from the date alone.
PlistDictionary recordWithDate(double seconds)
{
    return PlistDictionary { { "200", 1 }, { "100", "NEW" }, { modifiedKey, PlistValue(PlistDate { seconds }) } };
}

TEST(ContactRecord, ListsIdentifierStatusThenFieldsWithShownOrRawLabels)
{
    auto person = makePerson("三", "张", "138");
    person.setRecordId(7);
    person.setValue(kABPersonModificationDateProperty, PlistValue(PlistDate { 1700000000 }));
    person.setEntries(kABPersonAddressProperty,
        { { kABHomeLabel, PlistValue(PlistDictionary { { kABPersonAddressCityKey, "北京" } }) } });
    person.setEntries(kABPersonEmailProperty, { { "", PlistValue("x@example.org") } });

    auto record = ContactRecord::fromPerson(person);
    std::vector<std::string> keys;
    // Collected in iteration order, so the check covers the order of the keys too: "200" before
    // "100", then the fields by rising number.
    for (const auto& [key, value] : record)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "200", "100", "1", "3", "9", "11", "15", "16" }));
    EXPECT_EQ(*record.find("200"), PlistValue(7));
    EXPECT_EQ(*record.find("100"), PlistValue("NEW"));
    // Phones carry the shown label, addresses the raw one; an entry without a label keeps its
    // value under the empty key.
    EXPECT_EQ(*record.find(phoneKey), PlistValue(PlistArray { PlistDictionary { { "手机", "138" } } }));
    EXPECT_EQ(*record.find("16"),
        PlistValue(
            PlistArray { PlistDictionary { { "home", PlistDictionary { { kABPersonAddressCityKey, "北京" } } } } }));
    EXPECT_EQ(*record.find("15"), PlistValue(PlistArray { PlistDictionary { { "", "x@example.org" } } }));
}

TEST(ContactRecord, APersonWithoutPhonesHasNoPhoneKey)
{
    auto record = ContactRecord::fromPerson(makePerson("a", "b"));
    EXPECT_FALSE(record.contains(phoneKey));
}

// Birthdays of any century are backed up (a birthday without a year is kept in 1604); only what is
// no date at all is left out, and the record still writes and reads back as a property list.
TEST(ContactRecord, BirthdaysOfEveryCenturyAreKeptAndNoDateIsLeftOut)
{
    const auto birthdayKey = ContactRecord::keyOf(kABPersonBirthdayProperty);
    struct Case {
        const char* what;
        double seconds;
        bool kept;
    };
    // Negative seconds are dates before 1970, so a check for positive numbers would lose the first
    // two. 1e13 seconds is about 317,000 years past 1970, far beyond a four-digit year.
    const Case cases[] = {
        { "1910-01-01", -1893456000, true },
        { "1604-02-03, a birthday without a year", -11547014400, true },
        { "2100-01-01", 4102444800, true },
        { "not a number", std::nan(""), false },
        { "past the year 10000", 1e13, false },
    };
    for (const auto& c : cases) {
        auto person = makePerson("old", "timer");
        // The setter's answer isn't checked: whether it refuses a value or fromPerson() leaves it
        // out, the record must lack the key.
        person.setValue(kABPersonBirthdayProperty, PlistValue(PlistDate { c.seconds }));
        auto record = ContactRecord::fromPerson(person);
        EXPECT_EQ(record.contains(birthdayKey), c.kept) << c.what;
        // The record goes through XML in each case, also where the birthday was dropped, and must
        // come back equal.
        auto reread = PlistValue::parse(PlistValue(PlistArray { record }).toXml());
        ASSERT_TRUE(reread) << c.what;
        EXPECT_EQ(reread->array().front().dictionary(), record) << c.what;
    }
}

TEST(ContactRecord, ModificationDatesCompareToTheWholeSecond)
{
    struct Case {
        double first, second;
        bool same;
    };
    // Fractions are cut and not rounded: .99 and .01 of one second count as the same, where
    // rounding would put them a second apart.
    const Case cases[] = {
        { 1700000000.0, 1700000000.0, true },
        { 1700000000.25, 1700000000.0, true }, // fractions a snapshot has dropped
        { 1700000000.99, 1700000000.01, true },
        { 1700000001.0, 1700000000.0, false },
        { 1700000000.0, 1700000060.0, false },
    };
    // The records and the identities the backup's walk takes from them answer alike.
    auto same = [](const PlistDictionary& first, const PlistDictionary& second) {
        bool byRecords = ContactRecord::sameModificationDate(first, second);
        EXPECT_EQ(
            ContactRecord::sameModificationDate(ContactRecord::identityOf(first), ContactRecord::identityOf(second)),
            byRecords);
        return byRecords;
    };
    for (const auto& c : cases)
        EXPECT_EQ(same(recordWithDate(c.first), recordWithDate(c.second)), c.same) << c.first << " vs " << c.second;

    // Two records without a date count as the same, while a missing date differs from a real one.
    PlistDictionary undated { { "200", 1 } };
    // Text in the date's place causes no failure: it matches itself, differs from a date, and the
    // identifier 2 can still be read.
    PlistDictionary textDated { { "200", 2 },
        { ContactRecord::keyOf(kABPersonModificationDateProperty), "yesterday" } };
    EXPECT_TRUE(same(undated, undated));
    EXPECT_FALSE(same(undated, recordWithDate(1)));
    EXPECT_TRUE(same(textDated, textDated));
    EXPECT_FALSE(same(textDated, recordWithDate(1)));
    EXPECT_EQ(ContactRecord::identityOf(textDated).recordId, 2);
}

TEST(ContactRecord, ARecordWithFractionalDateMatchesItselfAfterASnapshotRoundTrip)
{
    auto record = recordWithDate(1700000000.6);
    auto reread = PlistValue::parse(PlistValue(PlistArray { record }).toXml());
    ASSERT_TRUE(reread);
    // Writing to XML drops the .6, so an exact comparison would call an untouched record changed
    // after the round trip.
    EXPECT_TRUE(ContactRecord::sameModificationDate(record, reread->array().front().dictionary()));
}

TEST(ContactRecord, WritingIntoAPersonSetsWhatTheRecordHoldsAndKeepsTheRest)
{
    auto person = makePerson("old", "name", "111");
    person.setValue(kABPersonNoteProperty, PlistValue("keep me"));
    person.setEntries(kABPersonEmailProperty, { { kABWorkLabel, PlistValue("keep@example.org") } });

    PlistDictionary record {
        { "200", 3 },
        { "100", "NEW" },
        { ContactRecord::keyOf(kABPersonFirstNameProperty), "new" },
        { ContactRecord::keyOf(kABPersonLastNameProperty), PlistValue(5) }, // wrong kind: skipped
        { ContactRecord::keyOf(kABPersonBirthdayProperty), PlistValue(PlistDate { 478483200 }) },
        { modifiedKey, PlistValue(PlistDate { 1 }) }, // never written
        { phoneKey, PlistArray { PlistDictionary { { "手机", "222" } }, PlistDictionary { { "", "333" } } } },
        { ContactRecord::keyOf(kABPersonEmailProperty),
            PlistArray { PlistValue("garbage") } }, // nothing usable: field kept
        { ContactRecord::keyOf(kABPersonInstantMessageProperty),
            PlistArray { PlistDictionary { { "work", PlistDictionary { { "service", "QQ" } } } } } },
    };
    ContactRecord::writeToPerson(record, person);

    EXPECT_EQ(person.text(kABPersonFirstNameProperty), "new");
    EXPECT_EQ(person.text(kABPersonLastNameProperty), "name");
    EXPECT_EQ(person.text(kABPersonNoteProperty), "keep me");
    EXPECT_EQ(*person.value(kABPersonBirthdayProperty), PlistValue(PlistDate { 478483200 }));
    // The person had no modification date before, so the one in the record would show up here had
    // it been written.
    EXPECT_FALSE(person.modificationDate());
    // The list is replaced as a whole: the old 111 is gone. The label 手机 goes in as the record has
    // it and isn't turned back into the raw one.
    EXPECT_EQ(person.entries(kABPersonPhoneProperty),
        (std::vector<AddressBookEntry> { { "手机", PlistValue("222") }, { "", PlistValue("333") } }));
    EXPECT_EQ(person.entries(kABPersonEmailProperty),
        (std::vector<AddressBookEntry> { { kABWorkLabel, PlistValue("keep@example.org") } }));
    // A dictionary with a service and no user name still counts as an entry.
    EXPECT_EQ(person.entries(kABPersonInstantMessageProperty).size(), 1u);
}

TEST(ContactRecord, IdentifiersThatDoNotFitAreRefused)
{
    EXPECT_EQ(ContactRecord::recordId(PlistDictionary { { "200", 42 } }), 42);
    EXPECT_EQ(ContactRecord::recordId(PlistDictionary { { "200", "42" } }), std::nullopt);
    // 5000000000 is above 2147483647, the top of a signed 32-bit number; cut to 32 bits it would
    // become 705032704, which could be another person's identifier.
    EXPECT_EQ(ContactRecord::recordId(PlistDictionary { { "200", PlistValue(5000000000LL) } }), std::nullopt);
    EXPECT_EQ(ContactRecord::recordId(PlistDictionary {}), std::nullopt);
}

} // namespace
