// vCards as Windows programs, feature phones and older address books write them: byte-order marks,
// UTF-16, 8-bit text in a code page nobody names, bare 2.1 parameters, every address component and
// company unit, messaging properties of each service, and files that are no vCards at all.
#include "Contacts/VCard.h"
#include "Contacts/VCardCharset.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <fstream>

using namespace veltrane;

namespace {

// Opened in binary mode so byte-order marks, lone CRs and 8-bit bytes arrive as stored. A file
// that cannot be opened gives an empty string, so a misspelt fixture name shows up as failed
// expectations in the calling test.
std::string fixture(const std::string& name)
{
    std::ifstream file(std::string(VELTRANE_SOURCE_DIR) + "/Tests/Contacts/Fixtures/vcards/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string namesOf(const AddressBookPerson& person)
{
    return person.text(kABPersonFirstNameProperty) + " " + person.text(kABPersonLastNameProperty);
}

// Flattens notices to "line: message", so one vector comparison checks their number, order, line
// and wording together.
std::vector<std::string> messagesOf(const std::vector<VCard::Problem>& notices)
{
    std::vector<std::string> messages;
    for (const auto& notice : notices)
        messages.push_back(std::to_string(notice.line) + ": " + notice.message);
    return messages;
}

// Builds the dictionary an address entry is compared with. A component left out of `parts` gets no
// key at all, not an empty string, so an expectation also says which components must be absent.
PlistValue address(std::vector<std::pair<const char*, std::string>> parts)
{
    PlistDictionary dictionary;
    for (auto& [key, value] : parts)
        dictionary.append(key, PlistValue(value));
    return PlistValue(std::move(dictionary));
}

// Compares the outcome of one read on several channels: the people, the notices about how text was
// interpreted, the problems and the refusal. Files in UTF-16 or UTF-8 must give no notice, because
// there the encoding is recognised and not estimated from the bytes.
TEST(VCardEncodings, EachFileReadsAsTheTextItHolds)
{
    const std::string pages = "8-bit text without a CHARSET read as ";
    struct Case {
        const char* file;
        std::vector<std::string> names;
        std::vector<std::string> notices;
    };
    // The first file mixes four encodings, so the choice has to be made card by card: one notice
    // is expected for each of its four cards. Three are settled by the bytes, the fourth by a
    // charset named elsewhere in the same card.
    const Case cases[] = {
        { "windows-code-pages.vcf", { "Sören Töve Nüßlebaum", "Иван Петров", "Γιώργος Παπαδόπουλος", "Łukasz Żółć" },
            { "1: " + pages + "windows-1252, the code page the bytes fit",
                "8: " + pages + "windows-1251, the code page the bytes fit",
                "15: " + pages + "ISO-8859-7, the code page the bytes fit",
                "21: " + pages + "ISO-8859-2, the charset the card names elsewhere" } },
        { "feature-phone-gb18030.vcf", { "三丰 张", "镕基 朱" },
            { "1: " + pages + "GB18030, the code page the bytes fit",
                "9: " + pages + "GB18030, the code page the bytes fit" } },
        { "windows-utf16le-mark.vcf", { "小明 王", "Jürgen Müller" }, {} },
        { "utf16be-no-mark.vcf", { "小明 王", "Jürgen Müller" }, {} },
        { "utf8-mark.vcf", { "小明 王", "Jürgen Müller" }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto reading = VCard::read(fixture(c.file));
        // Estimating a code page is reported as a notice. It must not count as a problem with a
        // card, nor as a reason to refuse the input.
        EXPECT_TRUE(reading.problems.empty());
        EXPECT_TRUE(reading.refusal.empty());
        std::vector<std::string> names;
        for (const auto& person : reading.people)
            names.push_back(namesOf(person));
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(messagesOf(reading.notices), c.notices);
    }

    // The rest of each card is read in its card's code page.
    auto windows = VCard::parse(fixture("windows-code-pages.vcf"));
    // Stops the test here when a card is missing, since the lines below index up to `windows[3]`.
    ASSERT_EQ(windows.size(), 4u);
    EXPECT_EQ(windows[0].entries(kABPersonAddressProperty).at(0).value,
        address({ { kABPersonAddressStreetKey, "Königstraße 5" }, { kABPersonAddressCityKey, "Köln" },
            { kABPersonAddressZIPKey, "50667" }, { kABPersonAddressCountryKey, "Deutschland" } }));
    EXPECT_EQ(windows[1].text(kABPersonNoteProperty), "Встреча в понедельник, обсудить договор");
    EXPECT_EQ(windows[3].text(kABPersonNoteProperty), "Pozdrowienia z Łodzi");
    auto chinese = VCard::parse(fixture("feature-phone-gb18030.vcf"));
    ASSERT_EQ(chinese.size(), 2u);
    EXPECT_EQ(chinese[0].text(kABPersonDepartmentProperty), "研发部");
    EXPECT_EQ(chinese[1].text(kABPersonNoteProperty), "请于周一回电话");
    // The emoji lies outside the 16-bit range, so the UTF-16 files hold it as the surrogate pair
    // D83D DE00. A decoder that took the units one by one would fail here while still passing on
    // the names.
    for (const char* file : { "windows-utf16le-mark.vcf", "utf16be-no-mark.vcf", "utf8-mark.vcf" })
        EXPECT_EQ(VCard::parse(fixture(file)).at(0).text(kABPersonNoteProperty), "生日快乐 😀") << file;
}

// Turns a UTF-8 literal into bytes of a known code page, then asks `legacyEncodingOf` to name the
// page from those bytes alone, with no card around them.
TEST(VCardEncodings, UndeclaredEightBitTextIsWeighedChineseFirst)
{
    struct Case {
        const char* text;
        const char* writtenIn;
        const char* readAs;
    };
    // Being decodable does not settle the question: in "François" the windows-1252 bytes E7 6F (ç,
    // o) also form a valid GB18030 pair. 镕 is outside GB2312, so that name needs the larger
    // GB18030 set. The Greek name has the same bytes in windows-1253 and ISO-8859-7, which is why
    // the answer may differ from the page it was written in.
    const Case cases[] = {
        // Short Chinese names, some of which ICU's detector alone takes for Cyrillic.
        { "陈静", "GB18030", "GB18030" },
        { "吴芳", "GB18030", "GB18030" },
        { "欧阳娜娜 北京市朝阳区", "GB18030", "GB18030" },
        { "朱镕基", "GB18030", "GB18030" },
        { "Sören Töve Nüßlebaum", "windows-1252", "windows-1252" },
        { "José", "windows-1252", "windows-1252" },
        { "François Müller", "windows-1252", "windows-1252" },
        { "Иван Петров", "windows-1251", "windows-1251" },
        { "Νίκος Παπαδόπουλος", "windows-1253", "ISO-8859-7" },
    };
    for (const auto& c : cases) {
        // ICU calls return at once if the status passed in already holds an error, so it starts
        // from zero for each case.
        UErrorCode status = U_ZERO_ERROR;
        std::string bytes(64, '\0');
        // The -1 says the source text ends at its nul. A result longer than the 64 bytes would set
        // an error status and stop at the assertion below, so a much longer case needs a bigger
        // buffer.
        auto length
            = ucnv_convert(c.writtenIn, "UTF-8", bytes.data(), static_cast<int32_t>(bytes.size()), c.text, -1, &status);
        ASSERT_TRUE(U_SUCCESS(status)) << c.text;
        // Cuts off the unused zero bytes, which would otherwise be weighed as part of the text.
        bytes.resize(static_cast<std::size_t>(length));
        EXPECT_EQ(VCardCharset::legacyEncodingOf(bytes), c.readAs) << c.text;
    }
}

TEST(VCardFromPhones, EveryAddressComponentCompanyUnitAndNoteIsKept)
{
    auto reading = VCard::read(fixture("japanese-phone-every-component.vcf"));
    ASSERT_EQ(reading.people.size(), 1u);
    // The streamed message is evaluated only when the expectation fails, and then there is at
    // least one notice, so `front()` is never called on an empty vector.
    EXPECT_TRUE(reading.notices.empty()) << messagesOf(reading.notices).front();
    const auto& yamada = reading.people[0];
    EXPECT_EQ(namesOf(yamada), "太郎 山田");
    EXPECT_EQ(yamada.entries(kABPersonAddressProperty),
        (std::vector<AddressBookEntry> { { kABHomeLabel,
            address({ { kABPersonAddressPOBoxKey, "私書箱12号" },
                { kABPersonAddressExtendedKey, "港区芝公園4-2-8 東京タワービル3階" },
                { kABPersonAddressCityKey, "東京都" }, { kABPersonAddressStateKey, "港区" },
                { kABPersonAddressZIPKey, "105-0011" }, { kABPersonAddressCountryKey, "日本" } }) } }));
    EXPECT_EQ(yamada.text(kABPersonOrganizationProperty), "Example Corp");
    // The book has one department field, so the company units after the first value are joined
    // with ", " in their order.
    EXPECT_EQ(yamada.text(kABPersonDepartmentProperty), "Research, Speech Team, Tokyo Lab");
    EXPECT_EQ(yamada.text(kABPersonJobTitleProperty), "Engineer");
    // Notes are joined with a blank line between them. The second company and second title have no
    // field of their own, so they are expected at the end of the note behind a Chinese label.
    EXPECT_EQ(yamada.text(kABPersonNoteProperty),
        "first note\n\nsecond note\nwith two lines\n\n单位：Second Co, Sales\n\n职位：Team Lead");
}

TEST(VCardFromPhones, BareParametersMessagingAndDatesAreReadAndWhatIsNotKeptIsSaid)
{
    auto reading = VCard::read(fixture("phone-21-bare-parameters.vcf"));
    ASSERT_EQ(reading.people.size(), 2u);
    const auto& jane = reading.people[0];
    EXPECT_EQ(jane.text(kABPersonPrefixProperty), "Ms.");
    EXPECT_EQ(jane.text(kABPersonSuffixProperty), "III");
    // The size is asserted before the first two bytes are read. FF D8 is how a JPEG begins, so the
    // picture must have been decoded and not kept as text.
    ASSERT_EQ(jane.imageData().size(), 64u);
    EXPECT_EQ(jane.imageData()[0], 0xFF);
    EXPECT_EQ(jane.imageData()[1], 0xD8);

    auto im = [](const char* label, const char* service, const char* user) {
        return AddressBookEntry { label,
            PlistValue(PlistDictionary { { kABPersonInstantMessageServiceKey, PlistValue(service) },
                { kABPersonInstantMessageUsernameKey, PlistValue(user) } }) };
    };
    // Messaging entries share one list whatever service they belong to. An entry without a home or
    // work type has an empty label, and the second QQ account is kept beside the first.
    EXPECT_EQ(jane.entries(kABPersonInstantMessageProperty),
        (std::vector<AddressBookEntry> { im("", "QQ", "12345"), im(kABHomeLabel, "AIM", "janeaim"),
            im("", "GoogleTalk", "jane@gmail.example"), im("", "MSN", "jane@msn.example"),
            im(kABWorkLabel, "Jabber", "jane@jabber.example"), im("", "Skype", "jane.skype"), im("", "QQ", "67890"),
            im(kABHomeLabel, "Jabber", "jane@xmpp.example") }));
    // 1087689600 is midnight UTC on 2004-06-20.
    EXPECT_EQ(jane.entries(kABPersonDateProperty),
        (std::vector<AddressBookEntry> { { kABPersonAnniversaryLabel, PlistValue(PlistDate { 1087689600 }) } }));

    // Properties without a field are gathered into one notice numbered 1, while the picture given
    // by address gets a notice of its own.
    EXPECT_EQ(messagesOf(reading.notices),
        (std::vector<std::string> { "1: not kept, the book has no field for them: CATEGORIES, ROLE",
            "24: the picture at http://example.org/richard.jpg is not kept: the book holds pictures, not their "
            "addresses" }));
    EXPECT_EQ(namesOf(reading.people[1]), "Richard Roe");
}

// A trailing "=" in quoted-printable text joins the next line to the value. When that next line is
// empty the value has to end there, or the property after it would be swallowed. The exact address
// and the phone count check both sides of that.
TEST(VCardFromPhones, ASoftBreakBeforeAnEmptyLineEndsTheValue)
{
    auto reading = VCard::read(fixture("qp-soft-break-then-empty-line.vcf"));
    ASSERT_EQ(reading.people.size(), 1u);
    const auto& anna = reading.people[0];
    EXPECT_EQ(anna.entries(kABPersonAddressProperty).at(0).value,
        address({ { kABPersonAddressStreetKey, "Hauptstraße 1" }, { kABPersonAddressCityKey, "Berlin" },
            { kABPersonAddressZIPKey, "10115" }, { kABPersonAddressCountryKey, "Deutschland" } }));
    EXPECT_EQ(anna.entries(kABPersonPhoneProperty).size(), 1u);
    EXPECT_EQ(messagesOf(reading.notices),
        (std::vector<std::string> { "1: not kept, the book has no field for them: LABEL" }));
}

// A refusal concerns the input as a whole, while a problem concerns one card. Whitespace and line
// breaks alone count as empty input.
TEST(VCardFromPhones, InputThatHoldsNoCardIsRefusedWithItsReason)
{
    struct Case {
        std::string text;
        const char* refusal;
    };
    const Case cases[] = {
        { fixture("html-error-page.vcf"), "it is a web page (HTML), not vCards" },
        { "  \r\n\r\n", "it is empty" },
        { "name,phone\r\n张三,13800000000\r\n", "it holds no BEGIN:VCARD line" },
    };
    for (const auto& c : cases) {
        auto reading = VCard::read(c.text);
        EXPECT_TRUE(reading.people.empty()) << c.text;
        EXPECT_EQ(reading.refusal, c.refusal) << c.text;
    }
    // A card that holds nothing the book keeps is no person.
    auto empty = VCard::read("BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//x//y\r\nEND:VCARD\r\n");
    EXPECT_TRUE(empty.people.empty());
    EXPECT_TRUE(empty.refusal.empty());
    ASSERT_EQ(empty.problems.size(), 1u);
    EXPECT_EQ(empty.problems[0].line, 1);
    EXPECT_EQ(empty.problems[0].message, "the card begun here holds nothing the book keeps");
}

// Reads, writes, reads and writes again. The people must be equal after the first export, and the
// second export must match the first byte for byte.
TEST(VCardFromPhones, WhatTheseFilesHoldExportsAndReadsBackUnchanged)
{
    for (const char* file : { "windows-code-pages.vcf", "feature-phone-gb18030.vcf", "windows-utf16le-mark.vcf",
             "phone-21-bare-parameters.vcf", "japanese-phone-every-component.vcf",
             "qp-soft-break-then-empty-line.vcf" }) {
        auto people = VCard::parse(fixture(file));
        auto exported = VCard::write(people);
        auto reading = VCard::read(exported);
        EXPECT_EQ(reading.people, people) << file;
        // Our own export must leave the reader no code page to estimate and no property to drop.
        EXPECT_TRUE(reading.notices.empty()) << file << ": " << messagesOf(reading.notices).front();
        EXPECT_EQ(VCard::write(reading.people), exported) << file;
    }
}

} // namespace
