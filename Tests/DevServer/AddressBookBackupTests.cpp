/*
 * Tests the server's handling of address-book backups without a running server. An upload is
 * parsed from property list text, its records are applied to the stored list by their status, and
 * an id map can then renumber that list after a restore. Parsing either yields a result or fills
 * in a reason, while the two apply functions take a list and return a new one, kept in order of
 * record id.
 */
#include "DevServer/AddressBookBackup.h"
#include "Support/RawBytes.h"

#include <gtest/gtest.h>

using namespace veltrane;
using namespace veltrane::devserver;

namespace {

// Builds one record in the numbered keys of the upload: "200" holds the id, "100" the status and
// "0" the first name.
PlistValue record(long long id, const char* status, const char* firstName)
{
    return PlistValue(PlistDictionary { { "200", PlistValue(id) }, { "100", status }, { "0", firstName } });
}

// Wraps records in a complete upload body. The version is a number with a fraction, which must
// come through parsing unrounded.
std::string body(PlistArray content)
{
    return PlistValue(PlistDictionary { { "name", "" }, { "description", "" }, { "version", 1367800000.25 },
                          { "content", PlistValue(std::move(content)) } })
        .toXml();
}

std::vector<long long> ids(const PlistArray& records)
{
    std::vector<long long> found;
    for (const auto& item : records)
        found.push_back(*AddressBookBackup::recordId(item));
    return found;
}

} // namespace

TEST(AddressBookBackup, AcceptsTheHandsetsBody)
{
    std::string reason;
    auto upload = AddressBookBackup::parseUpload(body({ record(3, "NEW", "甲"), record(1, "DELETE", "乙") }), &reason);
    ASSERT_TRUE(upload) << reason;
    EXPECT_DOUBLE_EQ(upload->clientVersion, 1367800000.25);
    EXPECT_EQ(upload->content.size(), 2u);
}

TEST(AddressBookBackup, RejectsMalformedBodies)
{
    struct Case {
        const char* what;
        std::string body;
    };
    const Case cases[] = {
        { "not a property list", "hello" },
        { "array root", PlistValue(PlistArray {}).toXml() },
        { "no content", PlistValue(PlistDictionary { { "name", "" } }).toXml() },
        { "content not an array", PlistValue(PlistDictionary { { "content", "x" } }).toXml() },
        { "record not a dictionary", body({ PlistValue("x") }) },
        { "record id is text", body({ PlistValue(PlistDictionary { { "200", "7" }, { "100", "NEW" } }) }) },
        { "unknown status", body({ record(1, "MOVE", "甲") }) },
        { "one bad record among good ones",
            body({ record(1, "NEW", "甲"), PlistValue(PlistDictionary { { "100", "NEW" } }) }) },
        { "version is text",
            PlistValue(PlistDictionary { { "version", "1" }, { "content", PlistValue(PlistArray {}) } }).toXml() },
        { "invalid UTF-8", testsupport::withRawBytes(body({ record(1, "NEW", "BADNAME") }), "BADNAME", "\xff\xfe") },
    };
    // A refusal must also say why, and one bad record refuses the whole upload, even when the
    // others are good.
    for (const auto& item : cases) {
        std::string reason;
        EXPECT_FALSE(AddressBookBackup::parseUpload(item.body, &reason)) << item.what;
        EXPECT_FALSE(reason.empty()) << item.what;
    }
}

TEST(AddressBookBackup, AppliesNewUpdateAndDeleteInIdOrder)
{
    PlistArray state = AddressBookBackup::applyChanges(
        {}, { record(5, "NEW", "甲"), record(2, "NEW", "乙"), record(9, "NEW", "丙") });
    // Uploaded as 5, 2, 9 and returned as 2, 5, 9: the order is that of the ids, not of arrival.
    EXPECT_EQ(ids(state), (std::vector<long long> { 2, 5, 9 }));

    state = AddressBookBackup::applyChanges(
        state, { record(5, "UPDATE", "甲改"), record(9, "DELETE", "丙"), record(4, "NEW", "丁") });
    // From 2, 5, 9 the update replaces 5 in place, the delete drops 9, and the new 4 is sorted in
    // between.
    EXPECT_EQ(ids(state), (std::vector<long long> { 2, 4, 5 }));
    EXPECT_EQ(state[2].get("0")->string(), "甲改");
    // The record is taken over whole, with its status, and not merged field by field.
    EXPECT_EQ(state[2].get("100")->string(), "UPDATE");

    // Deleting someone the server never had changes nothing.
    EXPECT_EQ(ids(AddressBookBackup::applyChanges(state, { record(77, "DELETE", "") })),
        (std::vector<long long> { 2, 4, 5 }));
}

TEST(AddressBookBackup, IdMapParsingIsStrict)
{
    std::string reason;
    // A property list has only text keys, so the old id arrives as "5" and is turned into a
    // number, while the new id must already be an integer.
    auto idMap
        = AddressBookBackup::parseIdMap(PlistValue(PlistDictionary { { "5", 12 }, { "9", 13 } }).toXml(), &reason);
    ASSERT_TRUE(idMap) << reason;
    EXPECT_EQ(*idMap, (ContactIdMap { { 5, 12 }, { 9, 13 } }));

    // Refused are a key that is no number, a new id given as text, a key with a trailing space,
    // and an array as root.
    for (const auto& bad :
        { PlistValue(PlistDictionary { { "five", 12 } }), PlistValue(PlistDictionary { { "5", "12" } }),
            PlistValue(PlistDictionary { { "5 ", 12 } }), PlistValue(PlistArray {}) })
        EXPECT_FALSE(AddressBookBackup::parseIdMap(bad.toXml(), &reason)) << bad.toXml();
    EXPECT_FALSE(AddressBookBackup::parseIdMap("<plist><dict><key>1</key>", &reason));
}

TEST(AddressBookBackup, IdMapRenumbersPersonsSoTheNextUploadReplacesThem)
{
    PlistArray state = { record(1, "NEW", "甲"), record(2, "NEW", "乙"), record(3, "NEW", "丙") };
    PlistArray renumbered = AddressBookBackup::applyIdMap(state, { { 1, 10 }, { 3, 2 } });
    // 3 -> 2 takes the identifier over from the unmapped record 2: the handset's new person wins.
    EXPECT_EQ(ids(renumbered), (std::vector<long long> { 2, 10 }));
    EXPECT_EQ(renumbered[0].get("0")->string(), "丙");

    // The handset then backs up its persons as NEW under the new identifiers: no duplicates.
    PlistArray next = AddressBookBackup::applyChanges(renumbered, { record(10, "NEW", "甲"), record(2, "NEW", "丙") });
    // Both ids are in the list already, so NEW replaces the record with the same id; appending
    // would give four.
    EXPECT_EQ(next.size(), 2u);
}
