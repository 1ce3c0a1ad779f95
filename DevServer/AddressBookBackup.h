#pragma once

#include "Platform/PlistValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::devserver {

// One uploaded backup body: {"name", "description", "version", "content": [contact records]}.
struct BackupUpload {
    std::string name;
    std::string description;
    double clientVersion = 0;
    PlistArray content;
};

// Old record identifier -> the identifier a restore gave the person on the handset.
using ContactIdMap = std::map<std::int64_t, std::int64_t>;

// The address-book backup rules, free of storage so they can be tested and fuzzed alone.
// A device's state is its persons as contact records, ascending by record identifier ("200").
class AddressBookBackup {
public:
    static constexpr size_t maximumRecords = 100000;

    // Whole-body validation: any bad record rejects the upload (nothing is applied).
    static std::optional<BackupUpload> parseUpload(std::string_view body, std::string* reason);
    // The state after the upload's NEW / UPDATE / DELETE records ("100") are applied in order.
    // Both are taken by value: a caller that has no further use for them moves them in, and no
    // record is copied.
    static PlistArray applyChanges(PlistArray state, PlistArray changes);

    // The id map: {"<old id>": new id (integer)}.
    static std::optional<ContactIdMap> parseIdMap(std::string_view body, std::string* reason);
    // The state with the mapped record identifiers replaced, so the handset's next upload of those
    // persons (as NEW, under their new identifiers) replaces them instead of doubling them.
    static PlistArray applyIdMap(PlistArray state, const ContactIdMap& idMap);

    // "200" of a record as an integer; nothing when it has none.
    static std::optional<std::int64_t> recordId(const PlistValue& record);
};

} // namespace veltrane::devserver
