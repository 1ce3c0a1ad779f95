/*
 * Checks the address book by changing it through an open book and reading the result back, in one
 * case through a second open. Persons are built in memory, with setValue() for single fields and
 * setEntries() for labelled lists, then handed to the store, which gives them their record
 * identifier and modification date. The remaining tests cover the setters' refusals and the label
 * translation, and save no person.
 */
#include "ContactsTestFixture.h"

using namespace veltrane;
using testsupport::makePerson;

namespace {

class AddressBookTest : public testsupport::ContactsTest { };

// Fills text, date and labelled fields, including text with an ampersand, a line break and Chinese
// characters. The record identifier and modification date are left out, because the store assigns
// them.
AddressBookPerson fullPerson()
{
    AddressBookPerson person;
    person.setValue(kABPersonFirstNameProperty, PlistValue("三"));
    person.setValue(kABPersonMiddleNameProperty, PlistValue("M"));
    person.setValue(kABPersonLastNameProperty, PlistValue("张"));
    person.setValue(kABPersonOrganizationProperty, PlistValue("Veltrane & Co"));
    person.setValue(kABPersonNoteProperty, PlistValue("line one\nline two"));
    person.setValue(kABPersonJobTitleProperty, PlistValue("工程师"));
    person.setValue(kABPersonDepartmentProperty, PlistValue("R&D"));
    person.setValue(kABPersonNicknameProperty, PlistValue("小张"));
    // 478483200 seconds after the start of 1970 is 1985-03-01, midnight UTC.
    person.setValue(kABPersonBirthdayProperty, PlistValue(PlistDate { 478483200 }));
    // The second phone has an empty label, which has to survive the store as it is.
    person.setEntries(kABPersonPhoneProperty,
        { { kABPersonPhoneMobileLabel, PlistValue("13800000000") }, { "", PlistValue("555") } });
    person.setEntries(kABPersonURLProperty, { { kABPersonHomePageLabel, PlistValue("https://example.org/a?b=1") } });
    person.setEntries(kABPersonInstantMessageProperty,
        { { kABWorkLabel,
            PlistValue(PlistDictionary {
                { kABPersonInstantMessageServiceKey, "QQ" }, { kABPersonInstantMessageUsernameKey, "12345" } }) } });
    person.setEntries(kABPersonDateProperty, { { kABPersonAnniversaryLabel, PlistValue(PlistDate { 1000000000 }) } });
    person.setEntries(kABPersonEmailProperty,
        { { kABWorkLabel, PlistValue("zhang@example.org") }, { kABHomeLabel, PlistValue("z@home.example") } });
    person.setEntries(kABPersonAddressProperty,
        { { kABHomeLabel,
            PlistValue(PlistDictionary { { kABPersonAddressStreetKey, "1 Road" }, { kABPersonAddressCityKey, "北京" },
                { kABPersonAddressZIPKey, "100000" } }) } });
    return person;
}

TEST_F(AddressBookTest, KeepsEveryFieldWithItsLabelAndOrder)
{
    auto original = fullPerson();
    auto recordId = _book->addPerson(original);
    ASSERT_TRUE(recordId);

    // The person is read through a second open and not through the book that took it.
    auto reopened = AddressBook::open();
    auto stored = reopened->personWithRecordId(*recordId);
    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->modificationDate());
    // The two values the store assigned are copied over first; the other fields must match without
    // help.
    original.setRecordId(*recordId);
    original.setValue(kABPersonModificationDateProperty, PlistValue(*stored->modificationDate()));
    EXPECT_EQ(*stored, original);
    EXPECT_EQ(reopened->copyArrayOfAllPeople(), std::vector<AddressBookPerson> { original });
}

TEST_F(AddressBookTest, RecordIdentifiersAscendAndAreNeverReused)
{
    auto first = add("a", "");
    auto second = add("b", "");
    ASSERT_LT(first, second);
    // The highest identifier is the one removed, the case where taking the current highest plus
    // one would hand it out again.
    ASSERT_TRUE(_book->removePerson(second));
    auto third = add("c", "");
    EXPECT_GT(third, second);

    auto people = _book->copyArrayOfAllPeople();
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0].recordId(), first);
    EXPECT_EQ(people[1].recordId(), third);
    EXPECT_EQ(_book->personCount(), 2);
}

TEST_F(AddressBookTest, EveryChangeMovesTheModificationDateToALaterWholeSecond)
{
    // A clock that does not move: the store still moves each change one second on.
    _book->setWallClock([] { return 1700000000.75; });
    auto recordId = add("a", "");
    auto created = _book->personWithRecordId(recordId)->modificationDate();
    ASSERT_TRUE(created);
    // The clock reads 1700000000.75, and the stored date drops the fraction.
    EXPECT_EQ(created->secondsSince1970, 1700000000.0);

    rename(recordId, "b");
    auto updated = _book->personWithRecordId(recordId)->modificationDate();
    // The clock still gives the same second, so the change is stored as the one after it;
    // otherwise a comparison by date would miss the rename.
    EXPECT_EQ(updated->secondsSince1970, 1700000001.0);
    EXPECT_EQ(_book->personWithRecordId(recordId)->text(kABPersonFirstNameProperty), "b");
}

TEST_F(AddressBookTest, UpdateReplacesFieldsAndRefusesAMissingPerson)
{
    auto recordId = _book->addPerson(fullPerson());
    ASSERT_TRUE(recordId);
    auto person = *_book->personWithRecordId(*recordId);
    person.removeValue(kABPersonNoteProperty);
    // An empty list clears the field, as removeValue() does for a single value.
    person.setEntries(kABPersonPhoneProperty, {});
    ASSERT_TRUE(_book->updatePerson(person));
    auto stored = *_book->personWithRecordId(*recordId);
    EXPECT_FALSE(stored.value(kABPersonNoteProperty));
    EXPECT_TRUE(stored.entries(kABPersonPhoneProperty).empty());
    EXPECT_EQ(stored.entries(kABPersonEmailProperty).size(), 2u);

    // The book holds one person, so this identifier belongs to nobody, and both the update and the
    // removal must report false.
    person.setRecordId(*recordId + 100);
    EXPECT_FALSE(_book->updatePerson(person));
    EXPECT_FALSE(_book->removePerson(*recordId + 100));
}

TEST_F(AddressBookTest, SettersRefuseValuesOfTheWrongKind)
{
    // One person takes all the refused calls, so the comparison at the end also shows that none of
    // them left a partial value.
    AddressBookPerson person;
    EXPECT_FALSE(person.setValue(kABPersonFirstNameProperty, PlistValue(PlistDate { 1 })));
    EXPECT_FALSE(person.setValue(kABPersonBirthdayProperty, PlistValue("1990-01-01")));
    EXPECT_FALSE(person.setValue(kABPersonPhoneProperty, PlistValue("555")));
    EXPECT_FALSE(person.setEntries(kABPersonAddressProperty, { { kABHomeLabel, PlistValue("not a dictionary") } }));
    EXPECT_FALSE(person.setEntries(kABPersonFirstNameProperty, { { "", PlistValue("x") } }));
    EXPECT_EQ(person, AddressBookPerson());
}

TEST(AddressBookLabels, KnownLabelsAreShownInChineseOthersAsTheyAre)
{
    EXPECT_EQ(AddressBook::localizedLabel(kABPersonPhoneMobileLabel), "手机");
    EXPECT_EQ(AddressBook::localizedLabel(kABWorkLabel), "工作");
    // A label already in its shown form comes back unchanged, so translating twice does no harm.
    EXPECT_EQ(AddressBook::localizedLabel("手机"), "手机");
    EXPECT_EQ(AddressBook::localizedLabel("custom"), "custom");
    EXPECT_EQ(AddressBook::localizedLabel(""), "");
}

} // namespace
