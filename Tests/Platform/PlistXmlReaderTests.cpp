// XML property lists as other servers and other programs write them: every encoding a document
// may declare or mark, read as the same values.
#include "Platform/Log.h"
#include "Platform/PlistValue.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cmath>
#include <string>

using namespace veltrane;

namespace {

// The UTF-8 text in another encoding, by the C library's converter.
std::string encoded(const std::string& text, const char* encoding)
{
    // iconv_open takes the target encoding first and the source second, so this converts from
    // UTF-8.
    iconv_t converter = ::iconv_open(encoding, "UTF-8");
    // Failure comes back as -1 cast to the handle type, not as null. The check is an EXPECT
    // because an ASSERT returns without a value, which a function returning a string can't do.
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << encoding;
    // Sized so that one iconv call is enough: ASCII doubles in UTF-16, well under four times, and
    // the eight extra bytes leave room for a byte-order mark even when the text is empty.
    std::string out(text.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size(), outLeft = out.size();
    char* at = out.data();
    // The call moves `at` forward and lowers outLeft as it writes. A character the target encoding
    // lacks makes it return -1, so each title must suit its encoding.
    EXPECT_NE(::iconv(converter, &in, &inLeft, &at, &outLeft), static_cast<std::size_t>(-1)) << encoding;
    ::iconv_close(converter);
    // outLeft is now the unused tail; cutting it off keeps stray NUL bytes out of the document.
    out.resize(out.size() - outLeft);
    return out;
}

// The encoding name goes into the declaration only; the bytes stay as given, so callers convert
// the result themselves or leave the two in conflict on purpose. The title is inserted without
// escaping and must hold no markup.
std::string document(const std::string& encoding, const std::string& title)
{
    return "<?xml version=\"1.0\" encoding=\"" + encoding
        + "\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<array><dict>"
          "<key>id</key><integer>7</integer><key>title</key><string>"
        + title + "</string></dict></array></plist>\n";
}

// The same document in every encoding it may come in, `chinese` as its title, reads back alike.
void expectEveryEncodingReads(const std::string& chinese)
{
    SCOPED_TRACE(chinese.size());
    struct Case {
        const char* name;
        std::string bytes;
        std::string title;
    };
    // The "UTF-16" converter writes its own mark, while the LE and BE ones write none, so there
    // the mark is put in front by hand. ISO-8859-1 has no Chinese characters and Big5 lacks the
    // simplified ones, so both bring their own titles. GB18030 adds a character beyond the 16-bit
    // range, which takes four bytes.
    const Case cases[] = {
        { "UTF-8", document("UTF-8", chinese), chinese },
        { "UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + document("UTF-8", chinese), chinese },
        { "UTF-8 undeclared",
            "<plist><array><dict><key>id</key><integer>7</integer><key>title</key><string>" + chinese
                + "</string></dict></array></plist>",
            chinese },
        { "UTF-16LE with its mark", encoded(document("UTF-16", chinese), "UTF-16"), chinese },
        { "UTF-16LE", "\xFF\xFE" + encoded(document("UTF-16", chinese), "UTF-16LE"), chinese },
        { "UTF-16BE", "\xFE\xFF" + encoded(document("UTF-16", chinese), "UTF-16BE"), chinese },
        { "ISO-8859-1", encoded(document("ISO-8859-1", "Caf\xC3\xA9 \xC2\xBD"), "ISO-8859-1"), "Caf\xC3\xA9 \xC2\xBD" },
        { "GBK", encoded(document("GBK", chinese), "GBK"), chinese },
        { "GB2312", encoded(document("GB2312", chinese), "GB2312"), chinese },
        { "GB18030", encoded(document("GB18030", chinese + " 𠀀"), "GB18030"), chinese + " 𠀀" },
        { "Big5", encoded(document("Big5", "公司新聞"), "BIG5"), "公司新聞" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::string error;
        auto parsed = PlistValue::parse(each.bytes, &error);
        // A failed ASSERT leaves only this helper: the remaining encodings are skipped for this
        // title, but the caller still goes on to the next one.
        ASSERT_TRUE(parsed) << error;
        ASSERT_TRUE(parsed->isArray());
        const auto& entry = parsed->array().at(0);
        EXPECT_EQ(entry.get("id")->text(), "7");
        EXPECT_EQ(entry.get("title")->string(), each.title);
    }
}

} // namespace

// Also with a title long enough that the reader takes the document in several pieces, its
// characters cut between them.
TEST(PlistXmlReader, EveryEncodingADocumentDeclaresOrMarksReadsAsTheSameValues)
{
    // Seven characters of three bytes make 21 bytes, so 60000 repeats give 1,260,000 bytes in
    // UTF-8.
    std::string longTitle;
    for (int repeat = 0; repeat < 60000; ++repeat)
        longTitle += "公司新闻：通知";
    for (const std::string& chinese : { std::string("公司新闻：通知"), longTitle })
        expectEveryEncodingReads(chinese);
}

TEST(PlistXmlReader, BytesThatContradictTheirEncodingAreNoPropertyList)
{
    // In the first case 0xD0 opens a two-byte UTF-8 sequence, but 0xC2 can't continue one. In the
    // last the bytes are plain ASCII, and still an unknown encoding name must fail instead of
    // being read as UTF-8.
    const std::string cases[] = {
        document("UTF-8", "\xD0\xC2\xCE\xC5"), // GBK bytes under a UTF-8 declaration
        "\xFF\xFE" + document("UTF-8", "x"), // a UTF-16 mark before UTF-8 bytes
        document("no-such-encoding", "x"),
    };
    for (const auto& bytes : cases)
        EXPECT_FALSE(PlistValue::parse(bytes));
}

TEST(PlistXmlReader, AnIntegerWiderThan64BitsReadsAsARealAndIsLogged)
{
    // The recent lines outlive a single test, so they are emptied first; otherwise an older line
    // could satisfy the search below.
    Log::clearRecentLines();
    auto parsed = PlistValue::parse("<plist><array><integer>123456789012345678901234567890</integer>"
                                    "<integer>-0x1FFFFFFFFFFFFFFFF</integer><string>kept</string></array></plist>");
    ASSERT_TRUE(parsed);
    const auto& items = parsed->array();
    ASSERT_TRUE(items[0].isReal());
    EXPECT_DOUBLE_EQ(items[0].real(), 1.2345678901234568e29);
    ASSERT_TRUE(items[1].isReal());
    // The hexadecimal value is 2^65 - 1, one bit too wide even for an unsigned 65th place, and its
    // sign must survive the change to a real. The nearest double is -2^65.
    EXPECT_DOUBLE_EQ(items[1].real(), -36893488147419103231.0);
    EXPECT_EQ(items[2].string(), "kept");
    bool logged = false;
    for (const auto& line : Log::recentLines())
        logged = logged || line.find("123456789012345678901234567890") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(PlistXmlReader, DuplicateKeysKeepTheLastValueInTheFirstPlaceInLargeDictionariesToo)
{
    std::string body = "<plist><dict>";
    for (int index = 0; index < 40; ++index)
        body += "<key>k" + std::to_string(index) + "</key><integer>" + std::to_string(index) + "</integer>";
    body += "<key>k3</key><string>again</string><key>k30</key><string>again</string></dict></plist>";
    auto parsed = PlistValue::parse(body);
    ASSERT_TRUE(parsed);
    const auto& entries = parsed->dictionary();
    // 42 pairs go in, but k3 and k30 repeat, so 40 entries remain.
    EXPECT_EQ(entries.size(), 40u);
    // Entries are reached by position here: k3 stays at index 3 instead of moving to the end,
    // while its integer 3 gives way to the later string.
    EXPECT_EQ(entries.begin()[3].first, "k3");
    EXPECT_EQ(entries.begin()[3].second.string(), "again");
    EXPECT_EQ(entries.begin()[30].second.string(), "again");
}
