// Binary property lists are read as large as XML ones, and a crafted one is refused before it
// reaches libplist's recursion.
#include "Platform/PlistValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace veltrane;

namespace {

void appendBigEndian(std::string& bytes, std::uint64_t value, std::size_t width)
{
    for (std::size_t index = width; index-- > 0;)
        bytes.push_back(static_cast<char>(value >> (8 * index)));
}

// A binary list of one-element arrays, each holding the next; `last` is what the innermost holds
// (an object number), so it may point back up to make a cycle.
std::string nestedArrays(std::size_t levels, std::uint64_t last)
{
    std::string bytes = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (std::size_t level = 0; level < levels; ++level) {
        offsets.push_back(bytes.size());
        bytes.push_back('\xA1');
        appendBigEndian(bytes, level + 1 < levels ? level + 1 : last, 4);
    }
    offsets.push_back(bytes.size());
    bytes.push_back('\x09'); // true
    std::uint64_t table = bytes.size();
    for (auto offset : offsets)
        appendBigEndian(bytes, offset, 4);
    bytes.append(6, '\0');
    bytes.push_back(4); // offset size
    bytes.push_back(4); // reference size
    appendBigEndian(bytes, offsets.size(), 8);
    appendBigEndian(bytes, 0, 8); // root
    appendBigEndian(bytes, table, 8);
    return bytes;
}

} // namespace

TEST(PlistBinaryCheck, NestingIsHeldToTheSameDepthAsXml)
{
    auto deepest = PlistValue::parse(nestedArrays(PlistValue::maximumDepth, PlistValue::maximumDepth));
    ASSERT_TRUE(deepest);
    EXPECT_TRUE(deepest->isArray());
    EXPECT_FALSE(PlistValue::parse(nestedArrays(PlistValue::maximumDepth + 1, PlistValue::maximumDepth + 1)));
    EXPECT_FALSE(PlistValue::parse(nestedArrays(200000, 200000))) << "past libplist's stack";
    EXPECT_FALSE(PlistValue::parse(nestedArrays(3, 0))) << "a cycle";
    EXPECT_FALSE(PlistValue::parse(nestedArrays(3, 99))) << "a reference past the table";
}

TEST(PlistBinaryCheck, ADirectoryOfThousandsReadsInBinaryAsInXml)
{
    PlistDictionary sections;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        PlistArray persons;
        for (int index = 0; index < 300; ++index)
            persons.push_back(PlistDictionary { { "name", "王小" + std::to_string(index) + letter },
                { "mobile", "138" + std::to_string(10000000 + index) }, { "department", "市场部" },
                { "email", "person" + std::to_string(index) + "@example.com" } });
        sections.set(std::string(1, letter), PlistValue(std::move(persons)));
    }
    PlistValue directory(std::move(sections));
    auto binary = directory.toBinary();
    ASSERT_GT(binary.size(), 256u << 10);
    auto parsed = PlistValue::parse(binary);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, directory);
}

TEST(PlistBinaryCheck, AKeyNamedTwiceKeepsItsLastValueInTheFirstPlaceAsInXml)
{
    auto binary = PlistValue(PlistDictionary { { "k", 1 }, { "x", "between" }, { "m", 2 } }).toBinary();
    auto second = binary.find("Qm");
    ASSERT_NE(second, std::string::npos);
    binary[second + 1] = 'k';
    auto parsed = PlistValue::parse(binary);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, PlistValue(PlistDictionary { { "k", 2 }, { "x", "between" } }));
    EXPECT_EQ(parsed->dictionary().begin()->first, "k");
    // Written and read again, it stays as it was read.
    EXPECT_EQ(PlistValue::parse(parsed->toXml())->toXml(), parsed->toXml());
}
