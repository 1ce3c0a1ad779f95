// veltrane-cli contacts against a real development server.
#include "CliProcess.h"

#include "BuildPaths.h"

#include "Support/DevServerProcess.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace veltrane;
using testsupport::runCli;

namespace {

// Keeps one address book per test in a temporary home, on which the separate CLI processes act in
// turn. The server is started only by tests that call joinServer; importing and listing work
// without it.
class ContactsCommandsTest : public ::testing::Test {
protected:
    testsupport::CliOutcome cli(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), { "--home", _home.path().string() });
        return runCli(arguments);
    }
    // The server must be running before its address is read and stored. The assertion inside
    // leaves only this helper, not the test that called it.
    void joinServer(const std::vector<std::string>& serverArguments)
    {
        _server.start(_home.path() / "server", serverArguments);
        ASSERT_EQ(cli({ "settings", "set", "ServerUrl", _server.baseUrl() }).exitCode, 0);
    }
    std::filesystem::path snapshotPath() const { return _home.documents() / "LastPostedContactsFile.xml"; }

    testsupport::TemporaryHome _home;
    // Declared after _home so that it is destroyed first, while the home that contains its folder
    // still exists.
    testsupport::DevServerProcess _server;
};

TEST_F(ContactsCommandsTest, AFailedAnswerIsAnErrorThatExitsOneAndMovesNothing)
{
    // The fault makes the server answer address book requests with 500, while adding a contact
    // stays local and succeeds.
    joinServer({ "--fault", "/zefa/resource/addressbook=500" });
    ASSERT_EQ(cli({ "contacts", "add", "--first", "张", "--last", "三" }).exitCode, 0);

    struct Case {
        const char* command;
        const char* successWord;
    };
    // Each command has to exit 1 and name the HTTP status on stderr, and its success wording must
    // not appear on stdout, so a failure cannot read as a success.
    for (const Case& c : { Case { "backup", "备份成功" }, Case { "restore", "恢复" }, Case { "count", "云端" } }) {
        auto outcome = cli({ "contacts", c.command });
        EXPECT_EQ(outcome.exitCode, 1) << c.command << outcome.out;
        EXPECT_NE(outcome.err.find("error: 服务器错误（HTTP 500）"), std::string::npos) << c.command << outcome.err;
        EXPECT_EQ(outcome.out.find(c.successWord), std::string::npos) << c.command << outcome.out;
    }
    // Neither the snapshot of the last posted contacts nor the local book may change when the
    // exchange fails.
    EXPECT_FALSE(std::filesystem::exists(snapshotPath()));
    EXPECT_EQ(cli({ "contacts", "list" }).out, "1\t张 三\n");
}

TEST_F(ContactsCommandsTest, ADryRunRestorePrintsTheCountsTheRestoreThenGives)
{
    joinServer({});
    for (const char* first : { "甲", "乙", "丙" })
        ASSERT_EQ(cli({ "contacts", "add", "--first", first, "--phone", "手机:111" }).exitCode, 0);
    ASSERT_EQ(cli({ "contacts", "backup" }).exitCode, 0);
    // After the backup of three persons, the second is deleted and the first gets another number.
    // Restoring therefore has one person to add, one to change and one, 丙, to leave alone, which
    // are the three counts below.
    ASSERT_EQ(cli({ "contacts", "delete", "2" }).exitCode, 0);
    ASSERT_EQ(cli({ "contacts", "edit", "1", "--phone", "手机:999" }).exitCode, 0);
    const auto listBefore = cli({ "contacts", "list" }).out;

    auto preview = cli({ "contacts", "restore", "--dry-run" });
    EXPECT_EQ(preview.exitCode, 0) << preview.err;
    EXPECT_EQ(preview.out, "本地新增:1\n本地更改:1\n本地不变:1\n");
    EXPECT_EQ(cli({ "contacts", "list" }).out, listBefore) << "a dry run writes nothing";

    auto restored = cli({ "contacts", "restore" });
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_NE(restored.out.find("本地新增:1\n本地更改:1"), std::string::npos) << restored.out;
    // With the restore written, the book equals the backup, so a new preview counts all three
    // persons as unchanged.
    EXPECT_EQ(cli({ "contacts", "restore", "--dry-run" }).out, "本地新增:0\n本地更改:0\n本地不变:3\n");
}

TEST_F(ContactsCommandsTest, ImportingAFileTwiceReportsTheIdenticalPersonsItSkipped)
{
    auto file = _home.path() / "two.vcf";
    {
        // Binary mode writes the CRLF line ends exactly as given, and the block closes the file
        // before the CLI reads it. N holds the family name first, so "张;三" is listed as "三 张".
        std::ofstream out(file, std::ios::binary);
        out << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;三;;;\r\nTEL;TYPE=CELL:13800000000\r\nEND:VCARD\r\n"
               "BEGIN:VCARD\r\nVERSION:3.0\r\nN:李;四;;;\r\nEMAIL:li@example.org\r\nEND:VCARD\r\n";
    }
    auto first = cli({ "contacts", "import", file.string() });
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "2 imported, 0 identical skipped\n");
    // Persons already in the book are not an error: the exit code stays 0 and the counts move from
    // imported to skipped.
    auto second = cli({ "contacts", "import", file.string() });
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "0 imported, 2 identical skipped\n");
    EXPECT_EQ(cli({ "contacts", "list" }).out, "1\t三 张\n2\t四 李\n");
}

TEST_F(ContactsCommandsTest, MalformedCardsAreReportedByLineAndTheExitSaysHowManyWereSkipped)
{
    const std::string malformed
        = std::string(VELTRANE_SOURCE_DIR) + "/Tests/Contacts/Fixtures/vcards/malformed-cards.vcf";
    // Malformed cards do not hold back the good ones: two persons are stored although the exit is
    // 1. Each report points at the line where the card begins, not where the damage shows.
    auto outcome = cli({ "contacts", "import", malformed });
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "2 imported, 0 identical skipped\n");
    EXPECT_EQ(outcome.err,
        malformed + ":5: the card begun here has no END:VCARD\n" + malformed
            + ":12: the card begun here is cut off at the end of the file\nerror: 2 malformed cards skipped\n");
    EXPECT_EQ(cli({ "contacts", "list" }).out, "1\tGood One\n2\tGood Two\n");

    auto empty = _home.path() / "empty.vcf";
    {
        std::ofstream(empty) << "not a vCard\n";
    }
    // A file without a single card is refused as a whole, with one error and no count of skipped
    // cards.
    auto nothing = cli({ "contacts", "import", empty.string() });
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.err, "error: " + empty.string() + " is not a vCard file: it holds no BEGIN:VCARD line\n");
}

TEST_F(ContactsCommandsTest, ImportSaysWhatItReadOtherwiseOrLeftOutAndShowPrintsEveryStoredField)
{
    const std::string fixtures = std::string(VELTRANE_SOURCE_DIR) + "/Tests/Contacts/Fixtures/vcards/";
    auto bare = fixtures + "phone-21-bare-parameters.vcf";
    auto imported = cli({ "contacts", "import", bare });
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out, "2 imported, 0 identical skipped\n");
    // Content the book cannot hold is reported on stderr with its line, but the persons are
    // imported and the exit stays 0, unlike with malformed cards.
    EXPECT_EQ(imported.err,
        bare + ":1: not kept, the book has no field for them: CATEGORIES, ROLE\n" + bare
            + ":24: the picture at http://example.org/richard.jpg is not kept: the book holds pictures, not their "
              "addresses\n");
    auto shown = cli({ "contacts", "show", "1" });
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    for (const char* line : { "prefix\tMs.\n", "suffix\tIII\n", "image\tJPEG, 64 bytes\n",
             "instantMessage\thome\tservice=AIM; username=janeaim\n", "date\t纪念日\t2004-06-20\n" })
        EXPECT_NE(shown.out.find(line), std::string::npos) << line << shown.out;

    auto japanese = fixtures + "japanese-phone-every-component.vcf";
    ASSERT_EQ(cli({ "contacts", "import", japanese }).exitCode, 0);
    // Numbers follow the order of import: the first file took 1 and 2, so this person is 3 and the
    // next file's two persons become 4 and 5.
    EXPECT_NE(cli({ "contacts", "show", "3" })
                  .out.find("address\thome\tpoBox=私書箱12号; extendedAddress=港区芝公園4-2-8 東京タワービル3階; "
                            "city=東京都; region=港区; postalCode=105-0011; country=日本\n"),
        std::string::npos);

    auto chinese = fixtures + "feature-phone-gb18030.vcf";
    auto legacy = cli({ "contacts", "import", chinese });
    EXPECT_EQ(legacy.exitCode, 0) << legacy.err;
    // The guessed encoding is reported once for each of the two cards, at the lines where they
    // begin, and does not turn the import into a failure.
    EXPECT_EQ(legacy.err,
        chinese + ":1: 8-bit text without a CHARSET read as GB18030, the code page the bytes fit\n" + chinese
            + ":9: 8-bit text without a CHARSET read as GB18030, the code page the bytes fit\n");

    auto page = fixtures + "html-error-page.vcf";
    auto refused = cli({ "contacts", "import", page });
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "error: " + page + " is not a vCard file: it is a web page (HTML), not vCards\n");
    // The list still ends at 5, so the refused web page added nobody.
    EXPECT_EQ(cli({ "contacts", "list" }).out, "1\tJane Doe\n2\tRichard Roe\n3\t太郎 山田\n4\t三丰 张\n5\t镕基 朱\n");
}

} // namespace
