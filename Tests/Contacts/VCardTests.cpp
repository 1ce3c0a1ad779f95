#include "Contacts/VCard.h"

#include "ContactsTestFixture.h"

using namespace veltrane;

namespace {

AddressBookPerson everyField()
{
    AddressBookPerson person;
    person.setValue(kABPersonFirstNameProperty, PlistValue("三"));
    person.setValue(kABPersonMiddleNameProperty, PlistValue("Q"));
    person.setValue(kABPersonLastNameProperty, PlistValue("张"));
    person.setValue(kABPersonOrganizationProperty, PlistValue("Veltrane, Inc; China"));
    person.setValue(kABPersonDepartmentProperty, PlistValue("R&D"));
    person.setValue(kABPersonJobTitleProperty, PlistValue("工程师"));
    person.setValue(kABPersonNoteProperty, PlistValue("line one\nline two \\ with backslash, comma; semicolon " + std::string(80, 'x') + " 长长的备注"));
    person.setValue(kABPersonNicknameProperty, PlistValue("小张"));
    person.setValue(kABPersonBirthdayProperty, PlistValue(PlistDate{478483200})); // 1985-03-01
    person.setEntries(kABPersonPhoneProperty, {{kABPersonPhoneMobileLabel, PlistValue("+86 138 0000 0000")}, {"", PlistValue("555")}});
    person.setEntries(kABPersonEmailProperty, {{kABWorkLabel, PlistValue("zhang@example.org")}});
    person.setEntries(kABPersonURLProperty, {{"my: site", PlistValue("https://example.org/?a=1,2")}});
    person.setEntries(kABPersonAddressProperty,
        {{kABHomeLabel, PlistValue(PlistDictionary{{kABPersonAddressStreetKey, "1 Road; Flat 2"}, {kABPersonAddressCityKey, "北京"}, {kABPersonAddressCountryKey, "中国"}})}});
    person.setEntries(kABPersonInstantMessageProperty,
        {{kABWorkLabel, PlistValue(PlistDictionary{{kABPersonInstantMessageServiceKey, "QQ"}, {kABPersonInstantMessageUsernameKey, "12345"}})}});
    return person;
}

TEST(VCard, EveryFieldSurvivesARoundTrip)
{
    std::vector<AddressBookPerson> people{everyField(), testsupport::makePerson("Bob", "")};
    auto text = VCard::write(people);
    // Folded lines stay within 75 octets and end with CRLF.
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - start, 75u);
        start = end + 2;
    }
    EXPECT_EQ(VCard::parse(text), people);
}

TEST(VCard, ReadsCardsFromOtherWritersAndSkipsWhatItCannotRead)
{
    const std::string text =
        "garbage before\n"
        "BEGIN:vcard\n"
        "VERSION:3.0\n"
        "N:Doe;Jane;;;\n"
        "item1.TEL;type=CELL,VOICE:12\n"
        " 34\n"
        "EMAIL;TYPE=\"a:b\":j@example.org\n"
        "BDAY:19900102\n"
        "PHOTO;ENCODING=b:AAAA\n"
        "no colon here\n"
        "END:VCARD\n"
        "BEGIN:VCARD\n"
        "N:Unfinished\n";
    auto people = VCard::parse(text);
    ASSERT_EQ(people.size(), 1u);
    const auto& jane = people.front();
    EXPECT_EQ(jane.text(kABPersonFirstNameProperty), "Jane");
    EXPECT_EQ(jane.text(kABPersonLastNameProperty), "Doe");
    EXPECT_EQ(jane.entries(kABPersonPhoneProperty), (std::vector<AddressBookEntry>{{"CELL", PlistValue("1234")}}));
    EXPECT_EQ(jane.entries(kABPersonEmailProperty), (std::vector<AddressBookEntry>{{"a:b", PlistValue("j@example.org")}}));
    EXPECT_EQ(*jane.value(kABPersonBirthdayProperty), PlistValue(PlistDate{631238400}));
}

} // namespace
