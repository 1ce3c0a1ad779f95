// The directory's answer in either form, read into the list's sections.
#include "Contacts/CompanyDirectoryList.h"
#include "Contacts/OpenStepPlistParser.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

    // One text holds both comment styles, quoted and bare words, a bare word in Chinese, an empty
    // array, escapes and binary data.
    TEST(OpenStepPlistParserTest, ReadsTheTextForm)
    {
        auto root = OpenStepPlistParser::parse(R"(// the directory
        { L = ( { name = "\U674e\U5a1c"; phone = 13512345678; }, { name = 刘洋; note = "a\"b\\c\101\n"; } );
          "W X" = ( ); /* empty */ data = <0fA1 b2>; })");
        ASSERT_TRUE(root && root->isDictionary());
        const auto& sections = root->dictionary();
        ASSERT_EQ(sections.size(), 3u);
        const auto& l = sections.find("L")->array();
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[0].get("name")->string(), "李娜");
        // The text form has no number type: bare digits are read as a string, so a phone number
        // keeps its exact digits.
        EXPECT_EQ(l[0].get("phone")->string(), "13512345678");
        EXPECT_EQ(l[1].get("name")->string(), "刘洋");
        // The octal escape \101 is 65, the letter A; the quote, the backslash and the newline are
        // unescaped as well.
        EXPECT_EQ(l[1].get("note")->string(), "a\"b\\cA\n");
        EXPECT_TRUE(sections.find("W X")->array().empty());
        // Hex digits are paired across the space and in either case: 0f, A1, b2.
        EXPECT_EQ(sections.find("data")->data(), (PlistData { 0x0f, 0xa1, 0xb2 }));
    }

    // For the first case the lead gives D83D - D800 = 3D and the trail DE00 - DC00 = 200, so the
    // character is 10000 + 3D * 400 + 200 = 1F600, all in hexadecimal.
    TEST(OpenStepPlistParserTest, SurrogatePairEscapesReadAsOneCharacter)
    {
        struct Case {
            const char* text;
            const char* expected;
        };
        // A half without its partner becomes one U+FFFD, and the text around it is kept; the parse
        // itself still succeeds.
        const Case cases[] = {
            { R"("\UD83D\UDE00")", "😀" },
            { R"("\ud83d\ude00!")", "😀!" },
            { R"("a\UD83Db")", "a\uFFFDb" }, // a lead without its trail
            { R"("\UDE00")", "\uFFFD" }, // a trail alone
            { R"("\UD83D\U4e2d")", "\uFFFD中" }, // a lead followed by no trail keeps the next escape
            { R"("\U4e2d\UD83D\UDE00\U6587")", "中😀文" },
        };
        for (const auto& c : cases) {
            auto value = OpenStepPlistParser::parse(c.text);
            ASSERT_TRUE(value && value->isString()) << c.text;
            EXPECT_EQ(value->string(), c.expected) << c.text;
        }
    }

    TEST(OpenStepPlistParserTest, RefusesWhatIsNotTheForm)
    {
        // Among these are empty input, text after the root, a missing equals sign or comma, an odd
        // number of hex digits and brackets left open. Each must be refused with a reason, not
        // read in part.
        const char* broken[] = { "", "{ a = b }x", "{ a b; }", "( a b )", "\"open", "<0f1>", "<zz>", "{ = b; }", "(",
            "\\", "{ a = (1, 2; }" };
        for (const char* text : broken) {
            std::string reason;
            EXPECT_FALSE(OpenStepPlistParser::parse(text, &reason)) << text;
            EXPECT_FALSE(reason.empty()) << text;
        }
        // Ten levels past the parser's limit; nesting this deep has to end in a refusal.
        std::string deep(OpenStepPlistParser::maximumDepth + 10, '(');
        EXPECT_FALSE(OpenStepPlistParser::parse(deep));
    }

    // The same directory in XML and in text form must give equal lists. Z stands before A in both,
    // so a list that sorted its titles would fail.
    TEST(CompanyDirectoryListTest, EitherFormGivesTheSectionsInTheAnswersOrder)
    {
        const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
        <key>Z</key><array><dict><key>name</key><string>张伟</string><key>phone</key><string>1</string></dict></array>
        <key>A</key><array><dict><key>name</key><string>安静</string></dict><string>no person</string></array>
        <key>B</key><string>no list</string></dict></plist>)";
        const char* text
            = R"({ Z = ( { name = 张伟; phone = 1; } ); A = ( { name = 安静; }, "no person" ); B = "no list"; })";
        for (const char* body : { xml, text }) {
            auto list = CompanyDirectoryList::fromAnswer(body, CompanyDirectoryList::Kind::Directory);
            ASSERT_TRUE(list) << body;
            EXPECT_EQ(list->titles(), (std::vector<std::string> { "Z", "A", "B" }));
            // An array entry that is not a dictionary keeps its row with an empty name, so row
            // numbers still agree with the answer. person() gives an empty dictionary for it.
            EXPECT_EQ(list->namesIn(1), (std::vector<std::string> { "安静", "" }));
            // A section whose value is not an array keeps its title and has no rows.
            EXPECT_TRUE(list->namesIn(2).empty());
            EXPECT_EQ(list->person(0, 0).find("phone")->string(), "1");
            EXPECT_TRUE(list->person(1, 1).empty());
            EXPECT_EQ(list->positionOf("A"), 1u);
            EXPECT_FALSE(list->positionOf("Q"));
        }
        // A search answers an array: one untitled section. The wrong kind of root is no answer.
        auto found = CompanyDirectoryList::fromAnswer(
            "( { name = 王芳; }, { name = 王磊; } )", CompanyDirectoryList::Kind::Search);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->titles(), std::vector<std::string> { "" });
        EXPECT_EQ(found->namesIn(0), (std::vector<std::string> { "王芳", "王磊" }));
        // The kind decides which root is accepted: a dictionary for the directory, an array for a
        // search. The root is not used to guess the kind.
        EXPECT_FALSE(CompanyDirectoryList::fromAnswer("( a )", CompanyDirectoryList::Kind::Directory));
        EXPECT_FALSE(CompanyDirectoryList::fromAnswer(text, CompanyDirectoryList::Kind::Search));
        EXPECT_FALSE(
            CompanyDirectoryList::fromAnswer("<html>server error</html>", CompanyDirectoryList::Kind::Directory));
    }

} // namespace
} // namespace veltrane
