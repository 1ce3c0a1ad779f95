// vCards exchanged with another implementation: Debian's python3-vobject writes cards we read, and
// reads the cards we write (a test dependency installed by scripts/setup).
#include "Contacts/VCard.h"

#include "ContactsTestFixture.h"

#include "BuildPaths.h"

#include <cstdio>
#include <fstream>

using namespace veltrane;

namespace {

// Runs the helper script with `mode` on `path`; its standard output, or nothing when it failed.
std::optional<std::string> runVobject(const std::string& mode, const std::filesystem::path& path)
{
    // The quotes keep a path with spaces in one argument. Standard error is merged in so that a
    // Python traceback appears in the failure message; a warning printed by a successful run would
    // therefore also become part of the compared text.
    std::string command = "/usr/bin/python3 '" + std::string(VELTRANE_SOURCE_DIR)
        + "/Tests/Contacts/Fixtures/vobject_interop.py' " + mode + " '" + path.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string output;
    char buffer[4096];
    // Reads until `fread` returns 0 at the end of the output. Draining the pipe before `pclose`
    // matters, because a child blocked on a full pipe would not exit.
    while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, read);
    // `pclose` gives the exit status of the command, so a nonzero value covers a missing module as
    // well as an error in the script. ADD_FAILURE is used because the ASSERT macros cannot return
    // from a function with a result.
    if (::pclose(pipe) != 0) {
        ADD_FAILURE() << "vobject " << mode << " failed (is python3-vobject installed? scripts/setup):\n" << output;
        return std::nullopt;
    }
    return output;
}

std::string slurp(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The helper writes the file and our reader takes it in, so the expected values rest on another
// implementation's escaping, folding and encoding and not on our own writer.
TEST(VCardInterop, CardsVobjectWritesReadWhole)
{
    testsupport::TemporaryHome home;
    auto path = home.path() / "from-vobject.vcf";
    ASSERT_TRUE(runVobject("write", path));
    auto reading = VCard::read(slurp(path));
    EXPECT_TRUE(reading.problems.empty());
    ASSERT_EQ(reading.people.size(), 2u);

    const auto& zhang = reading.people[0];
    EXPECT_EQ(zhang.text(kABPersonLastNameProperty), "张");
    EXPECT_EQ(zhang.text(kABPersonFirstNameProperty), "三丰");
    // A lone WORK type becomes the book's work label, but CELL together with PREF stays as the
    // joined text "CELL,PREF", so the preference is not lost.
    EXPECT_EQ(zhang.entries(kABPersonPhoneProperty),
        (std::vector<AddressBookEntry> {
            { "CELL,PREF", PlistValue("+86 138 0000 0000") }, { kABWorkLabel, PlistValue("010-8888 6666") } }));
    EXPECT_EQ(zhang.entries(kABPersonEmailProperty),
        (std::vector<AddressBookEntry> { { "", PlistValue("zhang@example.org") } }));
    EXPECT_EQ(zhang.text(kABPersonOrganizationProperty), "Veltrane");
    EXPECT_EQ(zhang.text(kABPersonDepartmentProperty), "研发部");
    EXPECT_EQ(zhang.text(kABPersonNoteProperty), "line one\nline two; with, punctuation");
    EXPECT_EQ(zhang.entries(kABPersonAddressProperty).at(0).value.get(kABPersonAddressCityKey)->string(), "北京");
    EXPECT_EQ(zhang.imageData().size(), 208u);
    // 478483200 is midnight UTC on 1985-03-01.
    EXPECT_EQ(*zhang.value(kABPersonBirthdayProperty), PlistValue(PlistDate { 478483200 }));

    const auto& jane = reading.people[1];
    EXPECT_EQ(jane.text(kABPersonPrefixProperty), "Dr.");
    EXPECT_EQ(jane.text(kABPersonSuffixProperty), "PhD");
    EXPECT_EQ(jane.entries(kABPersonPhoneProperty),
        (std::vector<AddressBookEntry> { { kABPersonPhoneWorkFAXLabel, PlistValue("+1 555 0100") } }));
}

// Goes the other way: our writer makes the file and the helper prints what vobject understood, one
// tab-separated line per property, which is compared as a single string.
TEST(VCardInterop, CardsWeWriteVobjectReadsAsWeMeantThem)
{
    auto zhang = testsupport::makePerson("三丰", "张");
    zhang.setEntries(kABPersonPhoneProperty,
        { { kABPersonPhoneMobileLabel, PlistValue("13800000000") }, { "客服热线", PlistValue("400-800-8888") } });
    zhang.setEntries(kABPersonEmailProperty, { { kABWorkLabel, PlistValue("zhang@example.org") } });
    // A birthday without a year is obtained by parsing one, so this test does not depend on how
    // the book stores the missing year.
    zhang.setValue(kABPersonBirthdayProperty,
        *VCard::parse("BEGIN:VCARD\nBDAY:--0203\nEND:VCARD\n")[0].value(kABPersonBirthdayProperty));
    // These 300 bytes become 400 base64 characters, which forces the PHOTO line to be folded. The
    // helper reports 300 again only if the folds are joined correctly.
    zhang.setImageData(std::vector<std::uint8_t>(300, 0x5A));
    auto jane = testsupport::makePerson("Jane", "Doe");
    jane.setValue(kABPersonPrefixProperty, PlistValue("Dr."));
    jane.setEntries(kABPersonPhoneProperty, { { kABPersonPhoneWorkFAXLabel, PlistValue("+1 555 0100") } });

    testsupport::TemporaryHome home;
    auto path = home.path() / "ours.vcf";
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the helper opens the file.
        std::ofstream(path, std::ios::binary) << VCard::write({ zhang, jane });
    }
    auto read = runVobject("read", path);
    ASSERT_TRUE(read);
    // The custom phone label travels as a separate label line in group item1, so its tel line has
    // an empty type. The formatted name puts the family name first without a space for the Chinese
    // person, but reads "Dr. Jane Doe" for the other.
    EXPECT_EQ(*read,
        "card\n"
        "n\t张\t三丰\t\t\t\n"
        "fn\t张三丰\n"
        "tel\tCELL\t13800000000\n"
        "tel\t\t400-800-8888\n"
        "email\tzhang@example.org\n"
        "photo\t300\n"
        "bday\t--0203\n"
        "label\titem1\t客服热线\n"
        "card\n"
        "n\tDoe\tJane\t\tDr.\t\n"
        "fn\tDr. Jane Doe\n"
        "tel\tFAX,WORK\t+1 555 0100\n");
}

// Fills the structured properties so that a component written in the wrong position would show as
// text in the wrong column.
TEST(VCardInterop, EveryAddressComponentServiceAndDateWeWriteVobjectReads)
{
    auto yamada = testsupport::makePerson("太郎", "山田");
    yamada.setValue(kABPersonOrganizationProperty, PlistValue("Example Corp"));
    yamada.setValue(kABPersonDepartmentProperty, PlistValue("Research, Speech Team"));
    yamada.setValue(kABPersonJobTitleProperty, PlistValue("Engineer"));
    yamada.setValue(kABPersonNoteProperty, PlistValue("first note\n\n单位：Second Co"));
    // The street contains a semicolon, which also separates address components. Unescaped, it
    // would push 港区 into the city's place. No state is given, so the output must show an empty
    // column between 東京都 and the postal code.
    yamada.setEntries(kABPersonAddressProperty,
        { { kABHomeLabel,
            PlistValue(PlistDictionary { { kABPersonAddressPOBoxKey, "私書箱12号" },
                { kABPersonAddressExtendedKey, "東京タワービル3階" },
                { kABPersonAddressStreetKey, "芝公園4-2-8; 港区" }, { kABPersonAddressCityKey, "東京都" },
                { kABPersonAddressZIPKey, "105-0011" }, { kABPersonAddressCountryKey, "日本" } }) } });
    yamada.setEntries(kABPersonInstantMessageProperty,
        { { "",
              PlistValue(PlistDictionary {
                  { kABPersonInstantMessageServiceKey, "QQ" }, { kABPersonInstantMessageUsernameKey, "12345" } }) },
            { kABWorkLabel,
                PlistValue(PlistDictionary { { kABPersonInstantMessageServiceKey, "Jabber" },
                    { kABPersonInstantMessageUsernameKey, "taro@example.jp" } }) } });
    yamada.setEntries(kABPersonDateProperty, { { kABPersonAnniversaryLabel, PlistValue(PlistDate { 1087689600 }) } });

    testsupport::TemporaryHome home;
    auto path = home.path() / "every-component.vcf";
    {
        std::ofstream(path, std::ios::binary) << VCard::write({ yamada });
    }
    auto read = runVobject("read", path);
    ASSERT_TRUE(read);
    // QQ is written with the x-im scheme and Jabber with xmpp. The anniversary becomes a grouped
    // date whose label stands on its own line under item1, and the blank line inside the note
    // appears as "||". The department stays one unit although it contains a comma.
    EXPECT_EQ(*read,
        "card\n"
        "n\t山田\t太郎\t\t\t\n"
        "fn\t山田太郎\n"
        "label\titem1\t_$!<Anniversary>!$_\n"
        "adr\t私書箱12号\t東京タワービル3階\t芝公園4-2-8; 港区\t東京都\t\t105-0011\t日本\n"
        "org\tExample Corp\tResearch, Speech Team\n"
        "title\tEngineer\n"
        "note\tfirst note||单位：Second Co\n"
        "impp\tQQ\tx-im:12345\n"
        "impp\tJabber\txmpp:taro@example.jp\n"
        "x-abdate\titem1\t2004-06-20\n");
    // And they read back as they were.
    EXPECT_EQ(VCard::parse(VCard::write({ yamada })), std::vector<AddressBookPerson> { yamada });
}

} // namespace
