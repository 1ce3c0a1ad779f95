/*
 * Checks that property lists survive the way from bytes to values and back, in XML and in binary,
 * and that malformed input is refused with an error text. Most tests either wrap a short XML body
 * in the platform's header and parse it, or build a value, write it in both forms and parse the
 * result; parsing finds out the form by itself. Reading yields an empty result on failure, while
 * writing a value nested too deeply yields empty text. Dates are compared as 1970-based seconds,
 * computed from calendar dates by a small helper.
 */
#include "Platform/PlistValue.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>
#include <string>

using namespace veltrane;

namespace {

// Used both in front of the input and as the exact text expected at the start of our output, so a
// change here affects both sides.
const char* header
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// Inserts the body as it stands, without escaping, so that malformed bodies reach the parser
// unchanged.
std::string wrap(const std::string& body)
{
    return std::string(header) + "<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

} // namespace

TEST(PlistValue, DictionaryKeepsFileOrderThroughXmlAndBinary)
{
    // The order zeta, alpha, mid is neither alphabetical nor its reverse, so sorting the keys in
    // either direction would be noticed.
    auto parsed = PlistValue::parse(wrap("<dict><key>zeta</key><string>1</string><key>alpha</key><integer>2</integer>"
                                         "<key>mid</key><true/></dict>"));
    ASSERT_TRUE(parsed && parsed->isDictionary());
    std::vector<std::string> keys;
    for (const auto& entry : parsed->dictionary())
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string> { "zeta", "alpha", "mid" }));

    auto again = PlistValue::parse(parsed->toBinary());
    ASSERT_TRUE(again);
    // Checks the order by itself, without relying on whether comparing two dictionaries takes it
    // into account.
    EXPECT_EQ(again->dictionary().begin()->first, "zeta");
    EXPECT_EQ(*again, *parsed);
}

TEST(PlistValue, WritesThePlatformHeader)
{
    auto xml = PlistValue(PlistDictionary { { "ServerUrl", "http://h:1" } }).toXml();
    // Searching backwards from position 0 can match only at the very start, so 0 means that the
    // text begins with the header.
    EXPECT_EQ(xml.rfind(header, 0), 0u);
    EXPECT_NE(xml.find("<plist version=\"1.0\">"), std::string::npos);
}

TEST(PlistValue, EveryKindRoundTrips)
{
    PlistDictionary entries;
    entries.set("text", "中文 & <tags>");
    entries.set("negative", -5);
    // The largest unsigned 64-bit number, which a signed integer cannot hold; it is compared by
    // its bits below.
    entries.set("big", 18446744073709551615ull);
    entries.set("real", 2.5);
    entries.set("flag", false);
    entries.set("date", PlistDate { 978307200.0 + 86400 });
    entries.set("old", PlistDate { -1262304000.0 }); // 1930: before the 32-bit epoch range ends
    entries.set("data", PlistData { 0, 1, 2, 255 });
    entries.set("list", PlistArray { 1, "two", PlistArray {} });
    entries.set("empty", PlistDictionary {});
    PlistValue original(entries);

    // The same checks run on both forms, and parse is not told which one it gets.
    for (auto bytes : { original.toXml(), original.toBinary() }) {
        auto parsed = PlistValue::parse(bytes);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->get("negative")->integer().asSigned(), -5);
        EXPECT_EQ(parsed->get("big")->integer().bits, 18446744073709551615ull);
        EXPECT_EQ(parsed->get("text")->string(), "中文 & <tags>");
        // Exact comparison is possible because whole seconds of this size have an exact double.
        EXPECT_EQ(parsed->get("date")->date().secondsSince1970, 978307200.0 + 86400);
        EXPECT_EQ(parsed->get("data")->data(), (PlistData { 0, 1, 2, 255 }));
        EXPECT_EQ(parsed->get("list")->array().size(), 3u);
        EXPECT_TRUE(parsed->get("empty")->dictionary().empty());
    }
}

TEST(PlistValue, DatesOutsideTheStoredRangeArePinnedNotWrapped)
{
    auto early = PlistValue::parse(PlistValue(PlistDate { -5e9 }).toXml());
    auto late = PlistValue::parse(PlistValue(PlistDate { 5e9 }).toXml());
    ASSERT_TRUE(early && late);
    // The bounds are wide but catch a wrap at 32 bits: -5e9 lies in 1811, and adding 2^32 would
    // make it about -7.05e8, which is later than this bound. In the same way 5e9, in 2128, would
    // fall to about 7.05e8.
    EXPECT_LT(early->date().secondsSince1970, -1.0e9); // still before 1940
    EXPECT_GT(late->date().secondsSince1970, 3.0e9); // still after 2060
}

TEST(PlistValue, DuplicateKeysKeepTheLastValueOnce)
{
    auto parsed = PlistValue::parse(wrap("<dict><key>a</key><string>1</string><key>b</key><true/>"
                                         "<key>a</key><string>2</string></dict>"));
    ASSERT_TRUE(parsed);
    // Three keys are read and two remain: the second "a" replaces the value of the first.
    EXPECT_EQ(parsed->dictionary().size(), 2u);
    EXPECT_EQ(parsed->get("a")->string(), "2");
}

TEST(PlistValue, TextAndNumberWithTheSameDigitsDiffer)
{
    EXPECT_NE(PlistValue("7"), PlistValue(7));
    // Whether the number came from a signed or an unsigned type makes no difference to equality.
    EXPECT_EQ(PlistValue(7), PlistValue(7u));
}

TEST(PlistValue, TextUnderAKeyIsTheValuesTextOrEmpty)
{
    // Servers send identifiers as strings or numbers; a missing key, a container and a value that
    // is no dictionary all read as the empty text.
    const PlistDictionary entries { { "name", "甲" }, { "id", 42 }, { "negative", -3 }, { "flag", true },
        { "list", PlistArray { "x" } }, { "empty", "" } };
    // The same entries are asked as a plain dictionary and as a value, and both must answer alike.
    // A true flag reads as "1", and a list reads as empty even though it holds text.
    const PlistValue entry(entries);
    struct Case {
        const char* key;
        std::string text;
    } cases[] = {
        { "name", "甲" },
        { "id", "42" },
        { "negative", "-3" },
        { "flag", "1" },
        { "list", "" },
        { "empty", "" },
        { "missing", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(entries.textAt(c.key), c.text) << c.key;
        EXPECT_EQ(entry.textAt(c.key), c.text) << c.key;
    }
    // The value's own text equals the key, yet it has no entries, so the answer is empty.
    EXPECT_EQ(PlistValue("name").textAt("name"), "");
    // A dictionary inside an array is not searched.
    EXPECT_EQ(PlistValue(PlistArray { entry }).textAt("name"), "");
}

TEST(PlistValue, MalformedInputIsNotAPropertyList)
{
    // Each case breaks one rule: several roots, a key without a value or a value without a key, a
    // key in an array, an unknown element, markup inside a string, entities, or another format
    // altogether. The text cut at 120 characters ends within the DOCTYPE line, before the plist
    // element opens.
    const std::string cases[] = {
        "",
        "garbage",
        "{\"json\": true}",
        wrap("<plist><dict/></plist>"),
        wrap("<dict/><dict/>"),
        wrap("<dict><string>no key</string></dict>"),
        wrap("<dict><key>no value</key></dict>"),
        wrap("<array><key>k</key></array>"),
        wrap("<dict><key>a</key><unknown/></dict>"),
        wrap("<string>a<b/></string>"),
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"xxxxxxxx\">]><plist><string>&a;&a;</string></plist>",
        "<?xml version=\"1.0\"?><plist><string>&undefined;</string></plist>",
        "<plist></plist>",
        wrap("<dict><key>a</key>").substr(0, 120),
        "bplist00\x01\x02",
        "(\"openstep\", list)",
    };
    for (const auto& input : cases) {
        std::string error;
        EXPECT_FALSE(PlistValue::parse(input, &error)) << input;
        // The error always starts with the same words, so a caller can rely on them whatever the
        // cause.
        EXPECT_TRUE(error.starts_with("not a property list")) << error;
    }
}

// The first input is given its length, 45, because a string built from a plain literal would end
// at the NUL and never contain the bad key.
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
    std::string binary = PlistValue(PlistDictionary { { "ab", "cd" } }).toBinary();
    // Short ASCII text is stored byte for byte in a binary list, so the key can be found and
    // changed in place. Lengths and offsets stay right, which leaves the NUL as the only thing
    // wrong.
    auto key = binary.find("ab");
    ASSERT_NE(key, std::string::npos);
    binary[key] = '\0';
    EXPECT_FALSE(PlistValue::parse(binary));
    // The counterpart: a reference to an ordinary character in a key is accepted, so it is the
    // character that is refused and not the reference.
    EXPECT_TRUE(PlistValue::parse(wrap("<dict><key>&#x4E2D;a</key><string>x</string></dict>")));
    // XML 1.0 carries no other control character either, raw or as a reference.
    EXPECT_FALSE(PlistValue::parse(wrap("<dict><key>&#20;a</key><string>x</string></dict>")));
    // The reference above is decimal, so it means the control character U+0014 and not a space;
    // here a control character stands raw in the text.
    EXPECT_FALSE(PlistValue::parse(wrap("<string>bell \x07</string>")));
}

TEST(PlistValue, TextThatIsNoUtf8IsWrittenAsReplacementCharacters)
{
    // 0xC6 opens a two-byte sequence, but the "0" after it cannot continue one, so that single
    // byte is replaced and the digits stay. The literals are split because a hex escape would
    // otherwise take in the digits or letters that follow it.
    PlistValue value(PlistDictionary { { "\xC6"
                                         "026-01",
                                           "a\xFF"
                                           "b" },
        { "ok", "中文" } });
    for (auto bytes : { value.toBinary(), value.toXml() }) {
        auto parsed = PlistValue::parse(bytes);
        ASSERT_TRUE(parsed);
        // The bytes EF BF BD are U+FFFD, the replacement character. The key is changed as well as
        // its text, so it can be found only under its new spelling.
        ASSERT_TRUE(parsed->get("\xEF\xBF\xBD"
                                "026-01"));
        EXPECT_EQ(parsed
                      ->get("\xEF\xBF\xBD"
                            "026-01")
                      ->string(),
            "a\xEF\xBF\xBD"
            "b");
        EXPECT_EQ(parsed->get("ok")->string(), "中文");
    }
}

TEST(PlistValue, LongArraysParseInOrder)
{
    PlistArray items;
    // Each element holds its own index, so the last one reads 19999 only if nothing was lost or
    // moved.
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
    // The arrays are never closed. What counts is that parse comes back with a refusal instead of
    // using up the stack.
    for (int level = 0; level < 100000; ++level)
        deep += "<array>";
    EXPECT_FALSE(PlistValue::parse(wrap(deep)));

    PlistValue nested(PlistArray {});
    // With the empty array at the centre this makes maximumDepth + 6 levels, clearly past the
    // limit; the writer answers with empty text.
    for (std::size_t level = 0; level < PlistValue::maximumDepth + 5; ++level)
        nested = PlistValue(PlistArray { nested });
    EXPECT_TRUE(nested.toXml().empty());
}

TEST(PlistValue, FilesAreWrittenWholeAndReadBack)
{
    testsupport::TemporaryHome home;
    // The folder "nested" does not exist yet, so the write has to create it.
    auto path = home.path() / "nested" / "file.plist";
    ASSERT_TRUE(PlistValue(PlistArray { "a" }).writeFile(path));
    auto read = PlistValue::readFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->array().front().string(), "a");
    // Writes over the XML file in the other form; the reader is not told, and must find the new
    // content only.
    ASSERT_TRUE(PlistValue(PlistArray { "b" }).writeFile(path, PlistValue::Format::Binary));
    EXPECT_EQ(PlistValue::readFile(path)->array().front().string(), "b");
    // A missing file gives an empty result, like a malformed one.
    EXPECT_FALSE(PlistValue::readFile(home.path() / "missing.plist"));
}

namespace {

// 1970-based seconds of a UTC calendar moment.
double utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    // Starts with all fields zero, so the fields not set below, such as daylight saving, have a
    // defined value.
    std::tm moment {};
    // tm counts years from 1900 and months from 0: 2100-01-01 is stored as year 200, month 0, day
    // 1.
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    moment.tm_sec = second;
    // timegm takes the fields as UTC, where mktime would apply the machine's time zone. Moments
    // before 1970 come out negative.
    return static_cast<double>(::timegm(&moment));
}

} // namespace

TEST(PlistValueDates, TheWholeRangeRoundTripsToTheMillisecondInBinaryAndTheSecondInXml)
{
    // Spans the years 1000 to 9999, with fractions on both sides of 1970 and of 2001, because
    // signs and rounding behave differently there.
    const double moments[] = {
        utc(2100, 1, 1),
        utc(1869, 1, 3, 10, 11, 12),
        utc(2199, 8, 20, 23, 59, 59) + 0.999,
        utc(1000, 1, 1),
        utc(9999, 12, 31, 23, 59, 59),
        utc(1932, 12, 13, 20, 45, 52), // the first second libplist's accessor can carry
        utc(2038, 1, 19, 3, 14, 8) + 0.5,
        utc(2001, 1, 1) - 0.25, // just before the property-list epoch: a sign the accessor drops
        utc(2001, 1, 1) + 0.25,
        utc(1900, 2, 28, 12) - 0.125,
        utc(2024, 5, 6, 7, 8, 9) + 0.123,
    };
    for (double moment : moments) {
        SCOPED_TRACE(std::to_string(moment));
        auto binary = PlistValue::parse(PlistValue(PlistArray { PlistDate { moment } }).toBinary());
        ASSERT_TRUE(binary);
        // Binary lists store dates as seconds from 2001, so moving between the epochs can round
        // the last digits; half a millisecond allows for that.
        EXPECT_NEAR(binary->array().front().date().secondsSince1970, moment, 0.0005);
        // XML dates are whole seconds: the second the moment falls in.
        auto xml = PlistValue::parse(PlistValue(PlistArray { PlistDate { moment } }).toXml());
        ASSERT_TRUE(xml);
        // Rounded down, not towards zero: noon on 1900-02-28 less an eighth of a second is a
        // negative number and must read as 11:59:59.
        EXPECT_EQ(xml->array().front().date().secondsSince1970, std::floor(moment));
    }
}

TEST(PlistValueDates, XmlDatesAreReadWithTheirFractionAndTheirCentury)
{
    struct Case {
        const char* text;
        double expected;
    };
    // 2400-02-29 is a real day because 2400 divides by 400; 2100 would have no such day. The
    // fractions are quarters, which a double holds exactly.
    const Case cases[] = {
        { "1869-01-03T00:00:00Z", utc(1869, 1, 3) },
        { "2199-08-20T12:00:00Z", utc(2199, 8, 20, 12) },
        { "2100-01-01T00:00:00Z", utc(2100, 1, 1) },
        { "2012-03-04T05:06:07.250Z", utc(2012, 3, 4, 5, 6, 7) + 0.25 },
        { "2000-12-31T23:59:59.750Z", utc(2000, 12, 31, 23, 59, 59) + 0.75 },
        { "2400-02-29T00:00:00Z", utc(2400, 2, 29) },
    };
    for (const auto& each : cases) {
        auto parsed
            = PlistValue::parse(wrap(std::string("<array><date>") + each.text + "</date><integer>1</integer></array>"));
        ASSERT_TRUE(parsed) << each.text;
        EXPECT_NEAR(parsed->array().front().date().secondsSince1970, each.expected, 0.0005) << each.text;
    }
    // Written again, the date keeps its second (a fraction only the binary form carries).
    auto again = PlistValue::parse(PlistValue::parse(wrap("<date>2199-08-20T12:00:00Z</date>"))->toXml());
    EXPECT_EQ(again->date().secondsSince1970, utc(2199, 8, 20, 12));
    // Looks at the written text itself, since a wrong conversion in the writer could be undone by
    // the same mistake in the reader.
    EXPECT_NE(PlistValue(PlistDate { utc(2199, 8, 20, 12) }).toXml().find("<date>2199-08-20T12:00:00Z</date>"),
        std::string::npos);
}

TEST(PlistValueIntegers, SignedAndUnsignedRoundTripThroughBothForms)
{
    struct Case {
        PlistValue value;
        const char* text;
    };
    // These are the edges of both ranges: 2^64 - 1, 2^63 as the first number past the signed
    // range, 2^63 - 1, and -2^63. The first number and -1 have the same 64 bits, so the sign has
    // to be carried along with them.
    const Case cases[] = {
        { PlistValue(18446744073709551615ull), "18446744073709551615" },
        { PlistValue(9223372036854775808ull), "9223372036854775808" },
        { PlistValue(9223372036854775807ll), "9223372036854775807" },
        { PlistValue(-1), "-1" },
        { PlistValue(static_cast<long long>(-9223372036854775807ll - 1)), "-9223372036854775808" },
        { PlistValue(0), "0" },
    };
    for (const auto& each : cases) {
        for (auto bytes :
            { PlistValue(PlistArray { each.value }).toXml(), PlistValue(PlistArray { each.value }).toBinary() }) {
            auto parsed = PlistValue::parse(bytes);
            ASSERT_TRUE(parsed) << each.text;
            EXPECT_EQ(parsed->array().front().text(), each.text);
        }
        // Reads the digits directly from XML, so the parser is also checked without our writer in
        // between.
        auto fromText = PlistValue::parse(wrap(std::string("<integer>") + each.text + "</integer>"));
        ASSERT_TRUE(fromText) << each.text;
        EXPECT_EQ(fromText->text(), each.text);
    }
    // Shows that the XML holds the unsigned digits and not -1.
    EXPECT_NE(
        PlistValue(18446744073709551615ull).toXml().find("<integer>18446744073709551615</integer>"), std::string::npos);
}

TEST(PlistValue, MalformedValuesMakeTheFileMalformed)
{
    // One bad value refuses the whole list, even beside a good one, as in the last case. Among the
    // dates, 2001 has no 29 February, hour 24 is out of range and there is no year 0. "0x" has no
    // digits after its prefix.
    const std::string cases[] = {
        "<integer>12abc</integer>",
        "<integer></integer>",
        "<integer/>",
        "<integer>1.5</integer>",
        "<integer>0x</integer>",
        "<integer>1e5</integer>",
        "<true>yes</true>",
        "<real>1.5x</real>",
        "<real></real>",
        "<date>garbage</date>",
        "<date>2001-02-29T00:00:00Z</date>",
        "<date>2001-01-01T24:00:00Z</date>",
        "<date>2001-01-01</date>",
        "<date>2001Z</date>",
        "<date>2001-01Z</date>",
        "<date>0000-01-01T00:00:00Z</date>",
        "<date>2001-01-01T09:00.5Z</date>",
        "<date> 2001-01-01T09:00:00Z x</date>",
        "<data>!!!!</data>",
        "<string>caf\xE9</string>",
        "<dict><key>\xC3</key><string>x</string></dict>",
        "<string>\xED\xA0\x80</string>", // a surrogate
        "<array><string>ok</string><integer>7 7</integer></array>",
    };
    for (const auto& body : cases) {
        std::string error;
        EXPECT_FALSE(PlistValue::parse(wrap(body), &error)) << body;
        EXPECT_TRUE(error.starts_with("not a property list")) << error;
    }
    // A binary list whose one-byte string holds a byte that is no ASCII.
    std::string binary = PlistValue(PlistArray { "abc" }).toBinary();
    // One byte is exchanged for another, so the stored length stays right and the byte itself must
    // be what is refused.
    binary[binary.find("abc")] = '\xE9';
    EXPECT_FALSE(PlistValue::parse(binary));
}

TEST(PlistValue, WellFormedValuesInTheirOtherSpellingsAreReadRight)
{
    struct Case {
        const char* body;
        PlistValue expected;
    };
    // Parts left out of a date count as zero, so 2013-05-06T09Z is nine o'clock exactly, and year
    // 0099 is the year 99 and not 1999. 0x1F is 16 + 15 = 31, AAE= decodes to the bytes 0 and 1, a
    // comment between two digits joins them to 12, and 1e400 is too large for a double and reads
    // as infinity.
    const Case cases[] = {
        { "<integer> 5 </integer>", PlistValue(5) },
        { "<integer>+5</integer>", PlistValue(5) },
        { "<integer>010</integer>", PlistValue(10) }, // decimal, not octal
        { "<integer>-007</integer>", PlistValue(-7) },
        { "<integer>0</integer>", PlistValue(0) },
        { "<integer>0x1F</integer>", PlistValue(31) },
        { "<real>1e400</real>", PlistValue(std::numeric_limits<double>::infinity()) },
        { "<real>-2.5E-3</real>", PlistValue(-0.0025) },
        { "<data/>", PlistValue(PlistData {}) },
        { "<data>\n\tAAE=\n</data>", PlistValue(PlistData { 0, 1 }) },
        { "<integer>42</integer >", PlistValue(42) },
        { "<string>&lt;integer&gt;x&lt;/integer&gt;</string>", PlistValue("<integer>x</integer>") },
        { "<string><![CDATA[<integer>x</integer>]]></string>", PlistValue("<integer>x</integer>") },
        { "<integer>1<!-- a comment -->2</integer>", PlistValue(12) },
        { "<integer>&#49;</integer>", PlistValue(1) },
        { "<string>a&#13;b\r\nc</string>", PlistValue("a\rb\nc") }, // a raw line end reads as a line feed
        { "<real>-0.0</real>", PlistValue(-0.0) },
        { "<real>+infinity</real>", PlistValue(std::numeric_limits<double>::infinity()) },
        { "<date>2013-05-06Z</date>", PlistValue(PlistDate { utc(2013, 5, 6) }) },
        { "<date>2013-05-06T09Z</date>", PlistValue(PlistDate { utc(2013, 5, 6, 9) }) },
        { "<date>2013-05-06T09:00Z</date>", PlistValue(PlistDate { utc(2013, 5, 6, 9) }) },
        { "<date>0099-01-02T03:04:05Z</date>", PlistValue(PlistDate { utc(99, 1, 2, 3, 4, 5) }) },
    };
    for (const auto& each : cases) {
        auto parsed = PlistValue::parse(wrap(each.body));
        ASSERT_TRUE(parsed) << each.body;
        EXPECT_EQ(*parsed, each.expected) << each.body;
    }
    // Kept out of the table because NaN is not equal even to itself, so it has to be asked for
    // with isnan.
    auto nan = PlistValue::parse(wrap("<real>nan</real>"));
    ASSERT_TRUE(nan && nan->isReal());
    EXPECT_TRUE(std::isnan(nan->real()));
}
