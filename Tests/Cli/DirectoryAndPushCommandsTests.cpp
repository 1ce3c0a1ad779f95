// veltrane-cli directory and report push-token against a real development server: what they print
// and what reaches the server.
#include "JoinedCliTest.h"

#include "Platform/PlistValue.h"

#include <gtest/gtest.h>

using namespace veltrane;

namespace {

using DirectoryAndPushCommandsTest = testsupport::JoinedCliTest;

TEST_F(DirectoryAndPushCommandsTest, TheDirectoryListsEveryPersonUnderItsSectionAndASearchOnlyTheFound)
{
    auto whole = cli({ "directory" });
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(std::count(whole.out.begin(), whole.out.end(), '\n'), 6000);
    EXPECT_EQ(whole.out.substr(0, whole.out.find('\n')).find('\t'), 1u) << "a one-letter section, a tab, a name";

    auto found = cli({ "directory", "王", "--plist" });
    ASSERT_EQ(found.exitCode, 0) << found.err;
    auto persons = PlistValue::parse(found.out);
    ASSERT_TRUE(persons && persons->isArray());
    ASSERT_FALSE(persons->array().empty());
    for (const auto& person : persons->array())
        EXPECT_TRUE(person.isDictionary() && person.get("name") && person.get("name")->text().starts_with("王"));
    // The name travels percent-encoded.
    EXPECT_NE(requestsTo("/zefa/resource/addressBookList").find("name=%E7%8E%8B"), std::string::npos);
}

TEST_F(DirectoryAndPushCommandsTest, FindSearchesTheWholeDirectoryHereByNameAndPinyin)
{
    auto whole = cli({ "directory" });
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    // A person of the directory, found by the name and by the pinyin initials of its name.
    std::string firstLine = whole.out.substr(0, whole.out.find('\n'));
    std::string name = firstLine.substr(firstLine.find('\t') + 1);
    auto byName = cli({ "directory", "--find", name });
    ASSERT_EQ(byName.exitCode, 0) << byName.err;
    EXPECT_EQ(byName.out.substr(0, byName.out.find('\n')), name);

    auto byPinyin = cli({ "directory", "--find", "wang", "--plist" });
    ASSERT_EQ(byPinyin.exitCode, 0) << byPinyin.err;
    auto persons = PlistValue::parse(byPinyin.out);
    ASSERT_TRUE(persons && persons->isArray());
    ASSERT_FALSE(persons->array().empty());
    EXPECT_TRUE(persons->array().front().get("name")->text().starts_with("王"))
        << persons->array().front().get("name")->text();
    // Only the whole directory was asked for: the search ran here.
    EXPECT_EQ(requestsTo("/zefa/resource/addressBookList").find("name="), std::string::npos);
    EXPECT_EQ(cli({ "directory", "王", "--find", "wang" }).exitCode, 2);
}

TEST_F(DirectoryAndPushCommandsTest, ThePushTokenIsKeptAndPostedInItsTextFormEveryTime)
{
    auto first = cli({ "report", "push-token" });
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // 32 bytes in eight groups of four: "<xxxxxxxx … xxxxxxxx>".
    ASSERT_EQ(first.out.size(), 1 + 8 * 8 + 7 + 1 + 1);
    EXPECT_EQ(first.out.front(), '<');
    EXPECT_EQ(cli({ "report", "push-token" }).out, first.out);
    std::string log = requestsTo("/zefa/resource/notificationSurvey");
    EXPECT_NE(log.find("POST"), std::string::npos) << log;
}

} // namespace
