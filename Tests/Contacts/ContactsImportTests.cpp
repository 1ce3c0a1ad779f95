/*
 * Checks when two persons count as the same on import and what that does to the totals of a run.
 * The identity cases compare ContactsImport::identityOf() of one base person with that of its
 * variants; the import test then adds one list of cards to a book twice and reads the counts.
 */
#include "ContactsTestFixture.h"

#include "Contacts/ContactsImport.h"

using namespace veltrane;

namespace {

// An empty list sets the phone property to no entries. The numbers come by value so that each
// string can be moved into its entry.
AddressBookPerson withPhones(const std::string& first, std::vector<std::string> numbers)
{
    auto person = testsupport::makePerson(first, "张");
    std::vector<AddressBookEntry> phones;
    for (auto& number : numbers)
        phones.push_back({ kABPersonPhoneMobileLabel, PlistValue(std::move(number)) });
    person.setEntries(kABPersonPhoneProperty, std::move(phones));
    return person;
}

TEST(ContactsImportIdentity, SameNamesNumbersAndAddressesAreTheSamePerson)
{
    const auto base = withPhones("三", { "13800000000", "010-1234" });
    auto relabelled = base;
    relabelled.setEntries(
        kABPersonPhoneProperty, { { kABWorkLabel, PlistValue("010 1234") }, { "", PlistValue("138 0000 0000") } });
    auto withNote = base;
    withNote.setValue(kABPersonNoteProperty, PlistValue("同事"));
    auto otherNumber = withPhones("三", { "13800000001", "010-1234" });
    auto otherName = withPhones("四", { "13800000000", "010-1234" });
    auto withEmail = base;
    withEmail.setEntries(kABPersonEmailProperty, { { kABWorkLabel, PlistValue("z@example.org") } });
    auto withAddress = base;
    withAddress.setEntries(kABPersonAddressProperty,
        { { kABHomeLabel, PlistValue(PlistDictionary { { kABPersonAddressCityKey, "北京" } }) } });

    struct Case {
        const char* what;
        // Refers to the persons declared above, which outlive the array.
        const AddressBookPerson& other;
        bool same;
    };
    const Case cases[] = {
        { "numbers in another order, format and label", relabelled, true },
        { "a note more", withNote, true },
        { "another number", otherNumber, false },
        { "another first name", otherName, false },
        { "an e-mail address more", withEmail, false },
        { "a postal address more", withAddress, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContactsImport::identityOf(base) == ContactsImport::identityOf(c.other), c.same) << c.what;
}

class ContactsImportTest : public testsupport::ContactsTest { };

TEST_F(ContactsImportTest, ImportingTheSameCardsTwiceSkipsAndCountsTheIdenticalOnes)
{
    add("三", "张", "13800000000");
    // The first card matches the person in the book despite its spaces. The first 四 and the
    // phoneless 五 are new and the second 四 repeats the first, which makes two imported and two
    // identical.
    const std::vector<AddressBookPerson> file { withPhones("三", { "138 0000 0000" }), withPhones("四", { "139" }),
        withPhones("四", { "139" }), withPhones("五", {}) };

    auto first = ContactsImport::addToBook(*_book, file);
    EXPECT_EQ(first.imported, 2);
    EXPECT_EQ(first.identical, 2) << "one already in the book, one twice in the file";
    // Now all four cards find their match, so the book stays at 1 + 2 = 3 people.
    auto second = ContactsImport::addToBook(*_book, file);
    EXPECT_EQ(second.imported, 0);
    EXPECT_EQ(second.identical, 4);
    EXPECT_EQ(second.failed, 0);
    EXPECT_EQ(_book->personCount(), 3);
}

} // namespace
