/*
 * Checks that one node tree can write both a whole property list and a single entry of it, each
 * with the same text that the value alone would give. Where there is nothing to write, the text is
 * empty.
 */
#include "Platform/PlistNodeTree.h"

#include <gtest/gtest.h>

using namespace veltrane;

// A backup writes its upload and its snapshot from one tree: the entry's text must be exactly the
// document the entry alone would give.
TEST(PlistNodeTree, AnEntryIsWrittenAsTheDocumentItWouldBeAlone)
{
    // The keys are out of order and the values mix nested containers, a date and characters that
    // need escaping, so a difference in order or escaping would show in the compared text.
    PlistArray records {
        PlistDictionary { { "200", 1 }, { "100", "NEW" }, { "1", "张 & <三>" },
            { "11", PlistArray { PlistDictionary { { "手机", "13800000000" } } } } },
        PlistDictionary { { "200", 2 }, { "9", PlistDate { 1700000000 } }, { "16", PlistDictionary {} } },
    };
    PlistDictionary body;
    body.append("name", PlistValue(""));
    body.append("version", PlistValue(1700000000.5));
    body.append("content", PlistValue(records));
    PlistValue whole(body);

    PlistNodeTree tree(whole);
    EXPECT_EQ(tree.toXml(), whole.toXml());
    EXPECT_EQ(tree.entryToXml("content"), PlistValue(records).toXml());
    EXPECT_EQ(tree.entryToXml("version"), PlistValue(1700000000.5).toXml());
    // A missing key gives the empty text, the same answer as for a root that is not a dictionary.
    EXPECT_EQ(tree.entryToXml("missing"), "");
    EXPECT_EQ(PlistNodeTree(PlistValue(records)).entryToXml("content"), "") << "an array has no entries";
}

TEST(PlistNodeTree, AValueTooDeepGivesNoText)
{
    PlistValue deep = PlistArray {};
    // The loop runs maximumDepth + 1 times around an empty array. The value under "inner"
    // therefore still has maximumDepth dictionaries around that array, and asking for the entry
    // does not get round the limit.
    for (std::size_t level = 0; level <= PlistValue::maximumDepth; ++level)
        deep = PlistValue(PlistDictionary { { "inner", std::move(deep) } });
    PlistNodeTree tree(deep);
    EXPECT_EQ(tree.toXml(), "");
    EXPECT_EQ(tree.entryToXml("inner"), "");
    EXPECT_EQ(deep.toXml(), "");
}
