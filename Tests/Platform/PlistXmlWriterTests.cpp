// What we write is XML that any reader takes, and reads back as what was written.
#include "Platform/PlistValue.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string>

using namespace veltrane;
using veltrane::testsupport::TemporaryHome;

namespace {

// tm counts years from 1900 and months from 0, so year 1 is stored as -1899 and March as 2. timegm
// reads the fields as UTC, which keeps the results independent of the machine's time zone.
double utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    std::tm moment {};
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    moment.tm_sec = second;
    return static_cast<double>(::timegm(&moment));
}

} // namespace

TEST(PlistXmlWriter, TextsComeBackAsTheyWent)
{
    const std::string texts[] = {
        "carriage\rreturn",
        "crlf\r\nline",
        "tab\tand\nline feed",
        "<tag> & \"quotes\" 'apostrophes' ]]>",
        "中文 😀",
        "",
    };
    for (const auto& text : texts) {
        // Each text serves as key and as value, so escaping is checked in both places, the empty
        // text included.
        PlistValue value(PlistDictionary { { text, text } });
        auto xml = value.toXml();
        EXPECT_EQ(xml.find('\r'), std::string::npos) << "a raw CR reads back as a line feed";
        auto parsed = PlistValue::parse(xml);
        ASSERT_TRUE(parsed) << xml;
        EXPECT_EQ(*parsed, value) << xml;
    }
    // A character reference escapes the line-end normalisation that XML parsers apply to raw
    // carriage returns.
    EXPECT_NE(PlistValue("a\rb").toXml().find("<string>a&#13;b</string>"), std::string::npos);
}

TEST(PlistXmlWriter, ControlCharactersXmlCannotCarryRefuseTheValueBeforeAnythingIsWritten)
{
    TemporaryHome home;
    auto path = home.path() / "notices.plist";
    // A known file is in place first, so that a refused write that still truncated or replaced it
    // would show at the end.
    ASSERT_TRUE(PlistValue(PlistArray { "before" }).writeFile(path));
    // The explicit length of 10 keeps the text after the NUL, where a plain literal would end. The
    // last entry is U+FFFF: well-formed UTF-8, yet outside the characters XML allows.
    const std::string texts[]
        = { "bell \x07", std::string("nul \0 here", 10), "escape \x1B[0m", "form \x0C", "non-character \xEF\xBF\xBF" };
    for (const auto& text : texts) {
        // The bad text sits once in a nested value and once in a key, since either must refuse the
        // whole value.
        for (const auto& value : { PlistValue(PlistArray { PlistDictionary { { "title", text } } }),
                 PlistValue(PlistDictionary { { text, 1 } }) }) {
            std::string error;
            // An empty result is the sign of failure; the reason goes to the error string.
            EXPECT_EQ(value.toXml(&error), "");
            EXPECT_NE(error.find("cannot"), std::string::npos) << error;
            EXPECT_FALSE(value.writeFile(path));
        }
        if (text.find('\0') != std::string::npos)
            continue;
        // The binary form carries the others.
        auto binary = PlistValue::parse(PlistValue(text).toBinary());
        ASSERT_TRUE(binary);
        EXPECT_EQ(binary->string(), text);
    }
    // Ten writes were refused by now, two for each of the five texts.
    EXPECT_EQ(*PlistValue::readFile(path), PlistValue(PlistArray { "before" })) << "the old file stays";
}

TEST(PlistXmlWriter, NumbersAndDatesKeepWhatTheFormCarries)
{
    struct Case {
        PlistValue value;
        const char* written;
    };
    // Reals carry up to 17 significant digits, enough to restore the same double. Half a second
    // before 1970 is -0.5, which must round down to -1 and give 23:59:59; cutting towards zero
    // would give midnight of 1970. Dates beyond years 1 to 9999 are held at the nearest end.
    const Case cases[] = {
        { PlistValue(-0.0), "<real>-0.0</real>" },
        { PlistValue(0.0), "<real>0.0</real>" },
        { PlistValue(1234567.0), "<real>1234567</real>" },
        { PlistValue(0.1), "<real>0.10000000000000001</real>" },
        { PlistValue(-std::numeric_limits<double>::infinity()), "<real>-infinity</real>" },
        { PlistValue(PlistDate { utc(1, 1, 1) }), "<date>0001-01-01T00:00:00Z</date>" },
        { PlistValue(PlistDate { utc(99, 12, 31, 23, 59, 59) }), "<date>0099-12-31T23:59:59Z</date>" },
        { PlistValue(PlistDate { utc(999, 6, 15, 12) }), "<date>0999-06-15T12:00:00Z</date>" },
        { PlistValue(PlistDate { utc(1969, 12, 31, 23, 59, 59) + 0.5 }), "<date>1969-12-31T23:59:59Z</date>" },
        { PlistValue(PlistDate { -1e15 }), "<date>0001-01-01T00:00:00Z</date>" },
        { PlistValue(PlistDate { 1e15 }), "<date>9999-12-31T23:59:59Z</date>" },
    };
    for (const auto& each : cases) {
        auto xml = each.value.toXml();
        EXPECT_NE(xml.find(each.written), std::string::npos) << xml;
        auto back = PlistValue::parse(xml);
        ASSERT_TRUE(back) << xml;
        // The texts are compared, not the values, because a date may lose its fraction: -0.5 reads
        // back as -1, and both write the same second.
        EXPECT_EQ(back->toXml(), xml) << "a second round changes nothing";
    }
    for (const auto& bytes : { PlistValue(-0.0).toXml(), PlistValue(-0.0).toBinary() }) {
        auto back = PlistValue::parse(bytes);
        ASSERT_TRUE(back && back->isReal());
        // -0.0 == 0.0 holds, so only the sign bit shows whether the sign was kept.
        EXPECT_TRUE(std::signbit(back->real()));
    }
    // Years below 1000 need zero padding to four digits. Whole seconds of this size are exact in a
    // double, so plain equality is fair.
    for (int year : { 1, 2, 99, 500, 999, 1000 }) {
        double moment = utc(year, 3, 4, 5, 6, 7);
        auto back = PlistValue::parse(PlistValue(PlistDate { moment }).toXml());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->date().secondsSince1970, moment) << year;
    }
}

TEST(PlistValue, WholeRealsReadAsTheirDigits)
{
    struct Case {
        PlistValue value;
        const char* text;
    };
    // 9007199254740993 is 2^53 + 1, which no double holds; the literal itself becomes ...992.
    // Unlike the XML form, text() gives 0.1 in its short form, and 1e300 keeps its exponent
    // although it is whole.
    const Case cases[] = {
        { PlistValue(1234567.0), "1234567" },
        { PlistValue(-42.0), "-42" },
        { PlistValue(9007199254740993.0), "9007199254740992" },
        { PlistValue(0.5), "0.5" },
        { PlistValue(0.1), "0.1" },
        { PlistValue(1e300), "1e+300" },
        { PlistValue(1700000000.25), "1700000000.25" },
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.value.text(), each.text);
}
