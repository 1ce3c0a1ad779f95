/*
 * Checks three small helpers: reading a colour from text, hashing text to upper-case MD5 hex, and
 * detaching the subviews of a view. The colour test is driven by a table, while the others state
 * their expectations directly. The tests share no fixture or state, so they can run in any order.
 */
#include "Widgets/ColorText.h"
#include "Widgets/Digest.h"
#include "Widgets/ViewClearing.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

    struct ColorCase {
        const char* text;
        kit::Color expected;
    };

    TEST(ColorText, ReadsEachFormByLength)
    {
        // The length that picks the form includes the "#": seven characters give an opaque colour,
        // while "#0e152" has six and gives black. In "#0e15278" the value shifted right by four
        // bits leaves 0e1527, and the last digit 8 becomes 0.08.
        const ColorCase cases[] = {
            { "#0e1527", { 14 / 255.0, 21 / 255.0, 39 / 255.0, 1 } },
            { "#bfd2e9", { 0xbf / 255.0, 0xd2 / 255.0, 0xe9 / 255.0, 1 } },
            // The same six digits without "#" are length 6: black.
            { "0e1527", kit::Color::blackColor() },
            // Length 9: three colour bytes and the opacity in hundredths, kept above 1.
            { "#0e1527ff", { 14 / 255.0, 21 / 255.0, 39 / 255.0, 255 / 100.0 } },
            // Length 8: colour in bits 27–4, opacity in the last digit.
            { "#0e15278", { 0x0e / 255.0, 0x15 / 255.0, 0x27 / 255.0, 8 / 100.0 } },
            { "", kit::Color::blackColor() },
            { "#", kit::Color::blackColor() },
            { "#0e152", kit::Color::blackColor() },
            // Reading stops at the first non-digit: "#12zz56" is 0x12 shifted nowhere, red 0.
            { "#12zz56", { 0, 0, 0x12 / 255.0, 1 } },
        };
        // The text is streamed into each expectation so that a failure names its table row.
        for (const auto& c : cases) {
            kit::Color color = toUIColor(c.text);
            EXPECT_DOUBLE_EQ(color.red, c.expected.red) << c.text;
            EXPECT_DOUBLE_EQ(color.green, c.expected.green) << c.text;
            EXPECT_DOUBLE_EQ(color.blue, c.expected.blue) << c.text;
            EXPECT_DOUBLE_EQ(color.alpha, c.expected.alpha) << c.text;
        }
    }

    TEST(ColorText, OpacityAboveOneIsClampedWhenDrawn)
    {
        // ff is 255 hundredths, or 2.55, and is cut to 1. Hexadecimal 32 is 50 hundredths, which
        // stays 0.5.
        EXPECT_DOUBLE_EQ(toUIColor("#ffffffff").clampedAlpha(), 1.0);
        EXPECT_DOUBLE_EQ(toUIColor("#ffffff32").clampedAlpha(), 0.5);
    }

    TEST(Digest, UpperCaseHexOfUtf8Bytes)
    {
        EXPECT_EQ(md5UpperHex(""), "D41D8CD98F00B204E9800998ECF8427E");
        EXPECT_EQ(md5UpperHex("http://127.0.0.1/a.png"), md5UpperHex(std::string("http://127.0.0.1/a.png")));
        // The digest depends on the bytes, so this source must stay UTF-8, where the two
        // characters take six bytes.
        EXPECT_EQ(md5UpperHex("资讯"), "4519FE05149CEE6984A076AAC37AB416");
        // An absent text stays absent, whereas a present but empty one is hashed like any other.
        EXPECT_EQ(optionalMd5UpperHex(std::nullopt), std::nullopt);
        EXPECT_EQ(optionalMd5UpperHex(std::string()), "D41D8CD98F00B204E9800998ECF8427E");
    }

    TEST(ViewClearing, RemovesEverySubview)
    {
        auto parent = kit::make<kit::View>(kit::Rect { 0, 0, 10, 10 });
        auto child = kit::make<kit::View>();
        parent->addSubview(child);
        parent->addSubview(kit::make<kit::View>());
        child->addSubview(kit::make<kit::View>());
        // Only one level is taken apart: the child loses its parent but keeps its own subview. The
        // local pointer keeps the child alive for these checks.
        removeSubviews(*parent);
        EXPECT_TRUE(parent->subviews().empty());
        EXPECT_EQ(child->superview(), nullptr);
        EXPECT_EQ(child->subviews().size(), 1u);
    }

} // namespace
} // namespace veltrane
