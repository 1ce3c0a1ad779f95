/*
 * Checks the ledger of monthly traffic as a keyed archive, from both sides. One test lets a
 * detector write the file and reads it back with libplist, following the UID references by hand,
 * so that the project's own reader cannot hide a mistake of its writer. The others feed archives
 * to FlowDataArchive::unarchive(): hand-built ones with missing or wrong parts, and its own output
 * for the round trip.
 */
#include "TrafficTestFixture.h"

#include <plist/plist.h>

#include <fstream>
#include <iterator>

namespace veltrane::testsupport {
namespace {

    struct NodeDeleter {
        // Frees the whole tree, so it is meant for the root node; nodes fetched from a dictionary
        // or an array still belong to their parent.
        void operator()(plist_t node) const { plist_free(node); }
    };

    // A missing node or one of another type gives a marker text instead of a crash, so the
    // comparison in the test fails and shows it.
    std::string stringAt(plist_t node)
    {
        if (!node || plist_get_node_type(node) != PLIST_STRING)
            return "<not a string>";
        // libplist hands out an allocated copy of the string, which the caller must free.
        char* text = nullptr;
        plist_get_string_val(node, &text);
        std::string copy = text ? text : "";
        std::free(text);
        return copy;
    }

    // Unlike stringAt(), this reports a wrong node type itself, since no number could serve as a
    // marker.
    std::uint64_t uintAt(plist_t node)
    {
        std::uint64_t value = 0;
        EXPECT_EQ(plist_get_node_type(node), PLIST_UINT);
        plist_get_uint_val(node, &value);
        return value;
    }

    // Follows a UID node into "$objects".
    plist_t follow(plist_t objects, plist_t reference)
    {
        // A plain integer would not do here: keyed archives mark references with a node type of
        // their own.
        EXPECT_EQ(plist_get_node_type(reference), PLIST_UID);
        std::uint64_t index = 0;
        plist_get_uid_val(reference, &index);
        EXPECT_LT(index, plist_array_get_size(objects));
        return plist_array_get_item(objects, static_cast<std::uint32_t>(index));
    }

    // Gives "$classname" followed by the entries of "$classes". That list starts with the class
    // itself, so an object's own class appears twice in the expected values.
    std::vector<std::string> classesOf(plist_t objects, plist_t object)
    {
        plist_t entry = follow(objects, plist_dict_get_item(object, "$class"));
        std::vector<std::string> names { stringAt(plist_dict_get_item(entry, "$classname")) };
        plist_t hierarchy = plist_dict_get_item(entry, "$classes");
        for (std::uint32_t index = 0; hierarchy && index < plist_array_get_size(hierarchy); ++index)
            names.push_back(stringAt(plist_array_get_item(hierarchy, index)));
        return names;
    }

    TEST_F(TrafficTest, LedgerFileIsAKeyedArchiveOthersCanRead)
    {
        // The first pass counts from zero, so March takes these sums as they are. The last one is
        // the largest 32-bit value, which makes the counter wrap before the next pass.
        _counters->setSums(1, 2, 3, 4294967295u);
        auto detector = makeDetector();
        detector->updateStates();
        _now = middleOf(2025, 4);
        // April gets only the differences: 11 - 1 = 10, 22 - 2 = 20 and 33 - 3 = 30.
        _counters->setSums(11, 22, 33, 44);
        detector->updateStates();

        std::ifstream in(FlowDataDetector::ledgerPath(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The signature of a binary property list; plist_from_bin() below reads no other form.
        ASSERT_TRUE(bytes.starts_with("bplist00"));
        plist_t parsed = nullptr;
        plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
        ASSERT_NE(parsed, nullptr);
        // plist_t is a plain void pointer, hence the void type. The owner frees the tree also when
        // a later ASSERT leaves the test early.
        std::unique_ptr<void, NodeDeleter> owner(parsed);

        EXPECT_EQ(stringAt(plist_dict_get_item(parsed, "$archiver")), "NSKeyedArchiver");
        EXPECT_EQ(uintAt(plist_dict_get_item(parsed, "$version")), 100000u);
        plist_t objects = plist_dict_get_item(parsed, "$objects");
        ASSERT_EQ(plist_get_node_type(objects), PLIST_ARRAY);
        // Slot 0 of a keyed archive is kept for "$null", so a reference to 0 means no object.
        EXPECT_EQ(stringAt(plist_array_get_item(objects, 0)), "$null");

        // Reading starts at "$top", whose "root" refers to the array of records in "$objects".
        plist_t root = follow(objects, plist_dict_get_item(plist_dict_get_item(parsed, "$top"), "root"));
        EXPECT_EQ(classesOf(objects, root),
            (std::vector<std::string> { "NSMutableArray", "NSMutableArray", "NSArray", "NSObject" }));
        plist_t items = plist_dict_get_item(root, "NS.objects");
        ASSERT_EQ(plist_array_get_size(items), 2u);

        struct Expected {
            const char* key;
            std::uint64_t wifiSent, wifiReceived, WWANSent, WWANReceived;
        };
        // Newest first; the cellular-received counter wrapped in April: 44 - 4294967295 mod 2^32 = 45.
        const Expected expected[] = { { "2025-04", 10, 20, 30, 45 }, { "2025-03", 1, 2, 3, 4294967295u } };
        for (std::uint32_t index = 0; index < 2; ++index) {
            SCOPED_TRACE(expected[index].key);
            // The array holds references too, so each record is looked up in "$objects" before its
            // fields are.
            plist_t record = follow(objects, plist_array_get_item(items, index));
            EXPECT_EQ(classesOf(objects, record),
                (std::vector<std::string> { "MonthFlowData", "MonthFlowData", "NSObject" }));
            EXPECT_EQ(stringAt(follow(objects, plist_dict_get_item(record, "key"))), expected[index].key);
            // Counters are number objects of their own, referenced by UID.
            EXPECT_EQ(uintAt(follow(objects, plist_dict_get_item(record, "wifiSent"))), expected[index].wifiSent);
            EXPECT_EQ(
                uintAt(follow(objects, plist_dict_get_item(record, "wifiReceived"))), expected[index].wifiReceived);
            EXPECT_EQ(uintAt(follow(objects, plist_dict_get_item(record, "WWANSent"))), expected[index].WWANSent);
            EXPECT_EQ(
                uintAt(follow(objects, plist_dict_get_item(record, "WWANReceived"))), expected[index].WWANReceived);
        }
    }

    // An archive written by another archiver: a record without some counter keys, numbers inline.
    PlistValue handWrittenArchive(PlistDictionary record, const char* recordClass = "MonthFlowData")
    {
        // The UIDs are positions in the list below: 0 "$null", 1 the root array, 2 the record, 3
        // the text "2024-12", 4 the record's class, 5 the array's class. Moving or inserting an
        // entry means renumbering them and the UIDs the tests pass in.
        record.set("$class", PlistUid { 4 });
        PlistArray objects { PlistValue("$null"),
            PlistDictionary {
                { "NS.objects", PlistArray { PlistValue(PlistUid { 2 }) } }, { "$class", PlistUid { 5 } } },
            PlistValue(std::move(record)), PlistValue("2024-12"),
            PlistDictionary { { "$classname", recordClass }, { "$classes", PlistArray { PlistValue(recordClass) } } },
            PlistDictionary { { "$classname", "NSArray" }, { "$classes", PlistArray { PlistValue("NSArray") } } } };
        return PlistDictionary { { "$archiver", "NSKeyedArchiver" }, { "$version", 100000 },
            { "$top", PlistDictionary { { "root", PlistUid { 1 } } } },
            { "$objects", PlistValue(std::move(objects)) } };
    }

    TEST(FlowDataArchive, MissingCounterKeysReadZero)
    {
        // The key refers to slot 3, "2024-12", while 77 stands in the record itself. The three
        // counters left out must come back as 0.
        auto archive = handWrittenArchive(PlistDictionary { { "key", PlistUid { 3 } }, { "WWANSent", 77 } });
        auto records = FlowDataArchive::unarchive(archive.toBinary());
        ASSERT_TRUE(records);
        EXPECT_EQ(*records, std::vector<MonthFlowData> { MonthFlowData("2024-12", 0, 0, 77, 0) });
    }

    TEST(FlowDataArchive, RoundTripKeepsOrderAndValues)
    {
        // The values take in both ends of the 32-bit range and two equal counters, and the newer
        // month stays in front.
        std::vector<MonthFlowData> records { MonthFlowData("2025-02", 0, 4294967295u, 7, 7),
            MonthFlowData("2025-01", 7, 0, 0, 1) };
        EXPECT_EQ(FlowDataArchive::unarchive(FlowDataArchive::archive(records).toBinary()), records);
        // An empty ledger is still a ledger: it comes back as an empty list, not as nothing.
        EXPECT_EQ(FlowDataArchive::unarchive(FlowDataArchive::archive({}).toBinary()), std::vector<MonthFlowData> {});
    }

    TEST(FlowDataArchive, MalformedArchivesAreNoLedger)
    {
        // A record with a key and no counters, which the last line of the test shows to be
        // accepted. The helpers below change copies, so it stays whole until then.
        auto good = handWrittenArchive(PlistDictionary { { "key", PlistUid { 3 } } });
        auto without = [&](const char* key) {
            auto copy = good;
            copy.dictionary().remove(key);
            return copy;
        };
        // Replaces the whole "$top" dictionary, so the new root is its sole entry.
        auto withRoot = [&](PlistValue root) {
            auto copy = good;
            copy.dictionary().set("$top", PlistDictionary { { "root", std::move(root) } });
            return copy;
        };
        struct Case {
            const char* name;
            PlistValue archive;
        };
        // The list has six objects, so UID 99 points past its end. UID 2 is the record where an
        // array is wanted, and a key of UID 1 leads to the array instead of a text.
        const Case cases[] = {
            { "no objects", without("$objects") },
            { "no top", without("$top") },
            { "root past the objects", withRoot(PlistUid { 99 }) },
            { "root not a reference", withRoot(PlistValue(1)) },
            { "root is a record, not an array", withRoot(PlistUid { 2 }) },
            { "another class of record", handWrittenArchive(PlistDictionary { { "key", PlistUid { 3 } } }, "NSDate") },
            { "key is not text", handWrittenArchive(PlistDictionary { { "key", PlistUid { 1 } } }) },
            { "counter is not a number", handWrittenArchive(PlistDictionary { { "wifiSent", PlistUid { 3 } } }) },
            { "counter reference past the objects",
                handWrittenArchive(PlistDictionary { { "wifiSent", PlistUid { 1000 } } }) },
        };
        for (const auto& each : cases) {
            SCOPED_TRACE(each.name);
            // Each case is written out as a binary property list first, so what gets refused is
            // the structure of the archive and not damaged bytes.
            EXPECT_FALSE(FlowDataArchive::unarchive(each.archive.toBinary()));
        }
        EXPECT_TRUE(FlowDataArchive::unarchive(good.toBinary()));
    }

} // namespace
} // namespace veltrane::testsupport
