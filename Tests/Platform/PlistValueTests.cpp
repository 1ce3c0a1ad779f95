#include "Platform/PlistValue.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace veltrane;

namespace {

const char* header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

std::string wrap(const std::string& body) { return std::string(header) + "<plist version=\"1.0\">\n" + body + "\n</plist>\n"; }

} // namespace

TEST(PlistValue, DictionaryKeepsFileOrderThroughXmlAndBinary)
{
    auto parsed = PlistValue::parse(wrap("<dict><key>zeta</key><string>1</string><key>alpha</key><integer>2</integer>"
                                         "<key>mid</key><true/></dict>"));
    ASSERT_TRUE(parsed && parsed->isDictionary());
    std::vector<std::string> keys;
    for (const auto& entry : parsed->dictionary())
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));

    auto again = PlistValue::parse(parsed->toBinary());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->dictionary().begin()->first, "zeta");
    EXPECT_EQ(*again, *parsed);
}

TEST(PlistValue, WritesThePlatformHeader)
{
    auto xml = PlistValue(PlistDictionary{{"ServerUrl", "http://h:1"}}).toXml();
    EXPECT_EQ(xml.rfind(header, 0), 0u);
    EXPECT_NE(xml.find("<plist version=\"1.0\">"), std::string::npos);
}

TEST(PlistValue, EveryKindRoundTrips)
{
    PlistDictionary entries;
    entries.set("text", "中文 & <tags>");
    entries.set("negative", -5);
    entries.set("big", 18446744073709551615ull);
    entries.set("real", 2.5);
    entries.set("flag", false);
    entries.set("date", PlistDate{978307200.0 + 86400});
    entries.set("old", PlistDate{-1262304000.0}); // 1930: before the 32-bit epoch range ends
    entries.set("data", PlistData{0, 1, 2, 255});
    entries.set("list", PlistArray{1, "two", PlistArray{}});
    entries.set("empty", PlistDictionary{});
    PlistValue original(entries);

    for (auto bytes : {original.toXml(), original.toBinary()}) {
        auto parsed = PlistValue::parse(bytes);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->get("negative")->integer().asSigned(), -5);
        EXPECT_EQ(parsed->get("big")->integer().bits, 18446744073709551615ull);
        EXPECT_EQ(parsed->get("text")->string(), "中文 & <tags>");
        EXPECT_EQ(parsed->get("date")->date().secondsSince1970, 978307200.0 + 86400);
        EXPECT_EQ(parsed->get("data")->data(), (PlistData{0, 1, 2, 255}));
        EXPECT_EQ(parsed->get("list")->array().size(), 3u);
        EXPECT_TRUE(parsed->get("empty")->dictionary().empty());
    }
}

TEST(PlistValue, DatesOutsideTheStoredRangeArePinnedNotWrapped)
{
    auto early = PlistValue::parse(PlistValue(PlistDate{-5e9}).toXml());
    auto late = PlistValue::parse(PlistValue(PlistDate{5e9}).toXml());
    ASSERT_TRUE(early && late);
    EXPECT_LT(early->date().secondsSince1970, -1.0e9); // still before 1940
    EXPECT_GT(late->date().secondsSince1970, 3.0e9);   // still after 2060
}

TEST(PlistValue, DuplicateKeysKeepTheLastValueOnce)
{
    auto parsed = PlistValue::parse(wrap("<dict><key>a</key><string>1</string><key>b</key><true/>"
                                         "<key>a</key><string>2</string></dict>"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->dictionary().size(), 2u);
    EXPECT_EQ(parsed->get("a")->string(), "2");
}

TEST(PlistValue, TextAndNumberWithTheSameDigitsDiffer)
{
    EXPECT_NE(PlistValue("7"), PlistValue(7));
    EXPECT_EQ(PlistValue(7), PlistValue(7u));
}

TEST(PlistValue, MalformedInputIsNotAPropertyList)
{
    const std::string cases[] = {
        "",
        "garbage",
        "{\"json\": true}",
        "\xEF\xBB\xBF" + wrap("<dict/>"),
        wrap("<dict><key>a</key>").substr(0, 120),
        "bplist00\x01\x02",
        "(\"openstep\", list)",
    };
    for (const auto& input : cases) {
        std::string error;
        EXPECT_FALSE(PlistValue::parse(input, &error)) << input;
        EXPECT_EQ(error, "not a property list");
    }
}

TEST(PlistValue, NulCharactersAreRejectedNotAborted)
{
    // libplist aborts on a NUL in a key; such input is no property list of ours.
    const std::string cases[] = {
        wrap(std::string("<dict><key>\0Ua</key><string>x</string></dict>", 45)),
        wrap("<dict><key>&#0;a</key><string>x</string></dict>"),
        wrap("<dict><key>&#x000;a</key><string>x</string></dict>"),
    };
    for (const auto& input : cases)
        EXPECT_FALSE(PlistValue::parse(input));
    std::string binary = PlistValue(PlistDictionary{{"ab", "cd"}}).toBinary();
    auto key = binary.find("ab");
    ASSERT_NE(key, std::string::npos);
    binary[key] = '\0';
    EXPECT_FALSE(PlistValue::parse(binary));
    EXPECT_TRUE(PlistValue::parse(wrap("<dict><key>&#20;a</key><string>x</string></dict>")));
}

TEST(PlistValue, TextThatIsNoUtf8IsWrittenAsReplacementCharacters)
{
    PlistValue value(PlistDictionary{{"\xC6" "026-01", "a\xFF" "b"}, {"ok", "中文"}});
    for (auto bytes : {value.toBinary(), value.toXml()}) {
        auto parsed = PlistValue::parse(bytes);
        ASSERT_TRUE(parsed);
        ASSERT_TRUE(parsed->get("\xEF\xBF\xBD" "026-01"));
        EXPECT_EQ(parsed->get("\xEF\xBF\xBD" "026-01")->string(), "a\xEF\xBF\xBD" "b");
        EXPECT_EQ(parsed->get("ok")->string(), "中文");
    }
}

TEST(PlistValue, LongArraysParseInOrder)
{
    PlistArray items;
    for (int index = 0; index < 20000; ++index)
        items.push_back(index);
    auto parsed = PlistValue::parse(PlistValue(items).toBinary());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->array().size(), 20000u);
    EXPECT_EQ(parsed->array()[19999].integer().asSigned(), 19999);
}

TEST(PlistValue, DeepNestingIsRejectedNotOverflowed)
{
    std::string deep;
    for (int level = 0; level < 100000; ++level)
        deep += "<array>";
    EXPECT_FALSE(PlistValue::parse(wrap(deep)));

    PlistValue nested(PlistArray{});
    for (std::size_t level = 0; level < PlistValue::maximumDepth + 5; ++level)
        nested = PlistValue(PlistArray{nested});
    EXPECT_TRUE(nested.toXml().empty());
}

TEST(PlistValue, FilesAreWrittenWholeAndReadBack)
{
    testsupport::TemporaryHome home;
    auto path = home.path() / "nested" / "file.plist";
    ASSERT_TRUE(PlistValue(PlistArray{"a"}).writeFile(path));
    auto read = PlistValue::readFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->array().front().string(), "a");
    ASSERT_TRUE(PlistValue(PlistArray{"b"}).writeFile(path, PlistValue::Format::Binary));
    EXPECT_EQ(PlistValue::readFile(path)->array().front().string(), "b");
    EXPECT_FALSE(PlistValue::readFile(home.path() / "missing.plist"));
}
