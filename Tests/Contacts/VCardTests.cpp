/*
 * Checks the vCard reader and writer against each other and against exports from other programs.
 * Some tests build people in memory, write them and parse the text back; others read fixture files
 * or inline text and compare names, phones, birthdays and picture sizes with expected values.
 * Small helpers load the fixtures, build labelled phone lists and turn a stored birthday into a
 * day. Line breaks get special care, since folding, quoted-printable soft breaks and differing
 * line endings all affect where a value ends.
 */
#include "Contacts/VCard.h"

#include "ContactsTestFixture.h"

#include "BuildPaths.h"

#include <fstream>

using namespace veltrane;

namespace {

// The values are picked for the characters that have a meaning in a vCard: commas, semicolons,
// backslashes and line breaks. A plain value would pass the round trip even if escaping were
// missing.
AddressBookPerson everyField()
{
    AddressBookPerson person;
    person.setValue(kABPersonFirstNameProperty, PlistValue("三"));
    person.setValue(kABPersonMiddleNameProperty, PlistValue("Q"));
    person.setValue(kABPersonLastNameProperty, PlistValue("张"));
    person.setValue(kABPersonOrganizationProperty, PlistValue("Veltrane, Inc; China"));
    person.setValue(kABPersonDepartmentProperty, PlistValue("R&D"));
    person.setValue(kABPersonJobTitleProperty, PlistValue("工程师"));
    // The run of 80 x's makes the line longer than the 75-octet limit, so it must be folded, and
    // multi-byte Chinese text follows it.
    person.setValue(kABPersonNoteProperty,
        PlistValue("line one\nline two \\ with backslash, comma; semicolon " + std::string(80, 'x') + " 长长的备注"));
    person.setValue(kABPersonNicknameProperty, PlistValue("小张"));
    person.setValue(kABPersonBirthdayProperty, PlistValue(PlistDate { 478483200 })); // 1985-03-01
    // The second number has an empty label, so an entry without a label has to come back without
    // one.
    person.setEntries(kABPersonPhoneProperty,
        { { kABPersonPhoneMobileLabel, PlistValue("+86 138 0000 0000") }, { "", PlistValue("555") } });
    person.setEntries(kABPersonEmailProperty, { { kABWorkLabel, PlistValue("zhang@example.org") } });
    // The label contains a colon, the character that ends a property's name and parameters, and
    // the address contains a comma, so each must survive in its own part of the output.
    person.setEntries(kABPersonURLProperty, { { "my: site", PlistValue("https://example.org/?a=1,2") } });
    person.setEntries(kABPersonAddressProperty,
        { { kABHomeLabel,
            PlistValue(PlistDictionary { { kABPersonAddressStreetKey, "1 Road; Flat 2" },
                { kABPersonAddressCityKey, "北京" }, { kABPersonAddressCountryKey, "中国" } }) } });
    person.setEntries(kABPersonInstantMessageProperty,
        { { kABWorkLabel,
            PlistValue(PlistDictionary {
                { kABPersonInstantMessageServiceKey, "QQ" }, { kABPersonInstantMessageUsernameKey, "12345" } }) } });
    return person;
}

// Bob has an empty family name and little else, so the test also covers a sparse card standing
// after a full one.
TEST(VCard, EveryFieldSurvivesARoundTrip)
{
    std::vector<AddressBookPerson> people { everyField(), testsupport::makePerson("Bob", "") };
    auto text = VCard::write(people);
    // Folded lines stay within 75 octets and end with CRLF.
    std::size_t start = 0;
    // Steps from one CRLF to the next. The length is counted in bytes without the line ending, and
    // text after the last CRLF fails the assertion. Adding 2 skips the CRLF itself.
    while (start < text.size()) {
        auto end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - start, 75u);
        start = end + 2;
    }
    EXPECT_EQ(VCard::parse(text), people);
}

// One usable card stands between stray text and a card that never ends. Only Jane may come back,
// and the line without a colon inside her card must not cost her the rest of it.
TEST(VCard, ReadsCardsFromOtherWritersAndSkipsWhatItCannotRead)
{
    // The input mixes several variations: BEGIN:vcard in lower case, a group prefix before TEL, a
    // quoted parameter containing a colon and a date without dashes. The line " 34" starts with a
    // space, so it continues the one above it and the number becomes 1234.
    const std::string text = "garbage before\n"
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
    // CELL with VOICE is read as the plain mobile label.
    EXPECT_EQ(jane.entries(kABPersonPhoneProperty),
        (std::vector<AddressBookEntry> { { kABPersonPhoneMobileLabel, PlistValue("1234") } }));
    EXPECT_EQ(jane.entries(kABPersonEmailProperty),
        (std::vector<AddressBookEntry> { { "a:b", PlistValue("j@example.org") } }));
    // 631238400 is midnight UTC on 1990-01-02.
    EXPECT_EQ(*jane.value(kABPersonBirthdayProperty), PlistValue(PlistDate { 631238400 }));
}

// Binary mode keeps the CR, LF and CR CR LF endings that these fixtures are about. An unreadable
// file gives an empty string and so fails in the calling test.
std::string fixture(const std::string& name)
{
    std::ifstream file(std::string(VELTRANE_SOURCE_DIR) + "/Tests/Contacts/Fixtures/vcards/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<AddressBookEntry> phones(std::vector<std::pair<std::string, std::string>> labelled)
{
    std::vector<AddressBookEntry> entries;
    for (auto& [label, number] : labelled)
        entries.push_back({ label, PlistValue(number) });
    return entries;
}

// Gives the birthday as YYYY-MM-DD, or an empty string when there is none, so that both cases
// compare with plain text.
std::string dayOf(const AddressBookPerson& person)
{
    const auto* birthday = person.value(kABPersonBirthdayProperty);
    if (!birthday)
        return "";
    // The conversion uses UTC, because birthdays are stored as midnight UTC and a local time zone
    // west of it would show the day before. `tm_year` counts from 1900 and `tm_mon` from 0, hence
    // the additions below.
    auto seconds = static_cast<std::time_t>(birthday->date().secondsSince1970);
    std::tm parts {};
    gmtime_r(&seconds, &parts);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return text;
}

// Exports as phones and address books write them, each read to what the person holds.
TEST(VCardFromPhones, EveryExportReadsAsItsPersons)
{
    // The last two fields have defaults, and leaving them out is itself an expectation: the person
    // must then have no birthday and no picture.
    struct Person {
        std::string last, first, middle, prefix, suffix;
        std::vector<AddressBookEntry> phones;
        std::string birthday = {};
        std::size_t imageBytes = 0;
    };
    struct Case {
        const char* file;
        std::vector<Person> people;
    };
    // The labels show how phone types are mapped. Known combinations become a book label such as
    // "homefax" or "workfax", while others stay as joined types in the order and letter case
    // expected here, such as "voice,home" or "PREF,CELL". A custom label is kept as it is.
    const Case cases[] = {
        { "android-21-quoted-printable.vcf",
            { { "Pérez", "Ñoño", "", "", "",
                  phones({ { "mobile", "+34 600 000 000" }, { "work", "+34 91 000 0000" } }) },
                { "李", "四", "", "", "",
                    phones({ { "homefax", "010-12345678" }, { "PREF,CELL", "13900000000" } }) } } },
        { "feature-phone-gb2312-big5.vcf",
            { { "张", "三丰", "", "", "", phones({ { "mobile", "13800000000" } }) },
                { "陳", "大文", "", "", "", phones({ { "work", "02-2345-6789" } }) } } },
        { "ios-crcrlf-groups-photo.vcf",
            { { "Appleseed", "John", "Q.", "Dr.", "Jr.",
                phones({ { "CELL,VOICE,PREF", "+1 408 555 1212" }, { "VOICE,MSG,WORK", "+1 408 555 3434" },
                    { "客服热线", "400-800-8888" }, { "mobile", "+1 408 555 9999" } }),
                "1985-03-01", 525 } } },
        { "rfc6350-40-lf.vcf",
            { { "Perreault", "Simon", "", "", "ing. jr,M.Sc.",
                  phones({ { "voice,home", "+1-418-262-6501" }, { "WORK,CELL", "+1-418-656-9254" } }), "1604-02-03",
                  70 },
                { "", "张三丰", "", "", "", phones({ { "", "13700000000" } }) } } },
        { "rfc2426-30-cr.vcf",
            { { "Dawson", "Frank", "", "", "",
                phones({ { "VOICE,MSG,WORK", "+1-919-676-9515" }, { "workfax", "+1-919-676-9564" } }) } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto reading = VCard::read(fixture(c.file));
        EXPECT_TRUE(reading.problems.empty());
        // Asserted before the loop, because the index below is used on both lists.
        ASSERT_EQ(reading.people.size(), c.people.size());
        for (std::size_t i = 0; i < c.people.size(); ++i) {
            const auto& read = reading.people[i];
            const auto& expected = c.people[i];
            EXPECT_EQ(read.text(kABPersonLastNameProperty), expected.last);
            EXPECT_EQ(read.text(kABPersonFirstNameProperty), expected.first);
            EXPECT_EQ(read.text(kABPersonMiddleNameProperty), expected.middle);
            EXPECT_EQ(read.text(kABPersonPrefixProperty), expected.prefix);
            EXPECT_EQ(read.text(kABPersonSuffixProperty), expected.suffix);
            EXPECT_EQ(read.entries(kABPersonPhoneProperty), expected.phones);
            EXPECT_EQ(dayOf(read), expected.birthday);
            EXPECT_EQ(read.imageData().size(), expected.imageBytes);
        }
    }
    // What else those exports carry.
    auto android = VCard::parse(fixture("android-21-quoted-printable.vcf"));
    // In quoted-printable UTF-8 each of the ten characters takes nine, so four repeats need 360
    // characters and cannot fit on one line. The note is whole only if the soft breaks are removed
    // without leaving anything between the pieces.
    std::string note;
    for (int i = 0; i < 4; ++i)
        note += "这是一段很长的备注，";
    EXPECT_EQ(android[0].text(kABPersonNoteProperty), note) << "soft line breaks joined";
    EXPECT_EQ(android[0].entries(kABPersonEmailProperty),
        (std::vector<AddressBookEntry> { { "", PlistValue("nono@example.es") } }));
    auto gb = VCard::parse(fixture("feature-phone-gb2312-big5.vcf"));
    EXPECT_EQ(gb[0].entries(kABPersonAddressProperty).at(0).value,
        PlistValue(PlistDictionary { { kABPersonAddressStreetKey, "长安街1号" }, { kABPersonAddressCityKey, "北京" },
            { kABPersonAddressZIPKey, "100000" }, { kABPersonAddressCountryKey, "中国" } }));
    // GB2312 has no 灣 and Big5 has no 长, so neither of the two charsets could serve both cards of
    // this file.
    EXPECT_EQ(gb[1].text(kABPersonOrganizationProperty), "臺灣公司");
    auto ios = VCard::parse(fixture("ios-crcrlf-groups-photo.vcf"));
    EXPECT_EQ(ios[0].entries(kABPersonEmailProperty),
        (std::vector<AddressBookEntry> { { "other", PlistValue("john@example.com") } }));
    EXPECT_EQ(ios[0].text(kABPersonDepartmentProperty), "Engineering");
}

// A damaged card must not take its neighbours with it. Two kinds of damage are told apart, a card
// without an END line and one cut off by the end of the file, and both are reported at the line
// where the card begins.
TEST(VCardFromPhones, MalformedCardsAreReportedWithTheirLinesAndTheGoodOnesKept)
{
    auto reading = VCard::read(fixture("malformed-cards.vcf"));
    ASSERT_EQ(reading.people.size(), 2u);
    EXPECT_EQ(reading.people[0].text(kABPersonFirstNameProperty), "Good");
    EXPECT_EQ(reading.people[1].text(kABPersonLastNameProperty), "Two");
    ASSERT_EQ(reading.problems.size(), 2u);
    EXPECT_EQ(reading.problems[0].line, 5);
    EXPECT_EQ(reading.problems[0].message, "the card begun here has no END:VCARD");
    EXPECT_EQ(reading.problems[1].line, 12);
    EXPECT_EQ(reading.problems[1].message, "the card begun here is cut off at the end of the file");
    EXPECT_TRUE(VCard::read("no cards at all\r\n").people.empty());
}

// Each "|" in the template stands for a line ending and is replaced in turn by CRLF, LF, CR CR LF
// and CR. The soft break falls between 三 and 丰 in the given name, so reading CR CR LF as two
// endings would put an empty line there and cut the name short.
TEST(VCardFromPhones, TheSameCardReadsAlikeWhateverEndsItsLines)
{
    const std::string card = "BEGIN:VCARD|VERSION:2.1|N;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=E5=BC=A0;=E4=B8=89=|="
                             "E4=B8=B0|TEL;CELL:1|END:VCARD|";
    std::vector<AddressBookPerson> first;
    for (const char* ending : { "\r\n", "\n", "\r\r\n", "\r" }) {
        std::string text;
        for (char c : card)
            text += c == '|' ? std::string(ending) : std::string(1, c);
        auto people = VCard::parse(text);
        ASSERT_EQ(people.size(), 1u) << ending;
        EXPECT_EQ(people[0].text(kABPersonFirstNameProperty), "三丰");
        // The first ending supplies the reference. Later rounds compare the whole person with it,
        // not just the given name.
        if (first.empty())
            first = people;
        EXPECT_EQ(people, first);
    }
}

// Looks for exact lines in the export, since other programs depend on the written form, then
// parses the text again to show that this form loses neither the phones nor the picture.
TEST(VCardToOthers, ExportIsVersionThreeWithPlainTypesGroupLabelsAndThePicture)
{
    auto person = testsupport::makePerson("三丰", "张", "13800000000");
    person.setEntries(kABPersonPhoneProperty,
        phones({ { "mobile", "1" }, { "workfax", "2" }, { "客服热线", "3" }, { "VOICE,MSG,WORK", "4" } }));
    // A real year this far back must be written out in full and not be mistaken for a birthday
    // without a year, which is checked at the end of this test.
    person.setValue(kABPersonBirthdayProperty, PlistValue(PlistDate { -11665641600.0 })); // 1600-05-01: a year kept
    // The explicit length of 22 is needed because the text contains a nul; it takes in the
    // literal's closing nul as well. C3 announces a two-byte character but 28 cannot continue it,
    // so the export has a replacement character followed by "(", and no nuls.
    person.setValue(kABPersonNoteProperty, PlistValue(std::string("bad \xC3\x28 and nul \0 here", 22)));
    // The first eight bytes are the PNG signature, which gives the export its TYPE=PNG. Eleven
    // bytes leave two over after three groups of three, so the base64 text ends in a single "=".
    person.setImageData({ 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3 });
    auto text = VCard::write({ person });
    // Each text includes its CRLF, so a line with anything extra at its end does not match. The
    // item1 text spans two lines, which requires the label to follow its number directly.
    for (const char* line : { "VERSION:3.0\r\n", "N:张;三丰;;;\r\n", "FN:张三丰\r\n", "TEL;TYPE=CELL:1\r\n",
             "TEL;TYPE=FAX,WORK:2\r\n", "item1.TEL:3\r\nitem1.X-ABLabel:客服热线\r\n", "TEL;TYPE=VOICE,MSG,WORK:4\r\n",
             "NOTE:bad \xEF\xBF\xBD( and nul  here\r\n", "PHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgoBAgM=\r\n",
             "BDAY:1600-05-01\r\n" })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    auto back = VCard::parse(text);
    ASSERT_EQ(back.size(), 1u);
    // The types written for the export must map back to the labels they came from: "workfax" goes
    // out as FAX,WORK and has to return as "workfax".
    EXPECT_EQ(back[0].entries(kABPersonPhoneProperty), person.entries(kABPersonPhoneProperty));
    EXPECT_EQ(back[0].imageData(), person.imageData());

    // Works on a copy whose birthday is taken from a parsed "--0203", and expects the same form in
    // the export, with no year filled in.
    auto yearless = person;
    yearless.setValue(kABPersonBirthdayProperty,
        *VCard::parse("BEGIN:VCARD\nBDAY:--0203\nEND:VCARD\n")[0].value(kABPersonBirthdayProperty));
    EXPECT_NE(VCard::write({ yearless }).find("BDAY:--0203\r\n"), std::string::npos);
}

} // namespace
