#pragma once

#include "Platform/PlistValue.h"
#include "Traffic/MonthFlowData.h"

#include <optional>
#include <string_view>
#include <vector>

namespace veltrane {

// The ledger file's format: a keyed archive (binary property list with "$archiver", "$version",
// "$top" and "$objects") whose root object is an array of MonthFlowData objects, newest first.
// Strings and numbers are objects of their own, referenced by UID, as the handset's archiver
// writes them; the reader also takes numbers stored inline.
class FlowDataArchive {
public:
    static PlistValue archive(const std::vector<MonthFlowData>& records);
    // Nothing for anything that is not such an archive. A missing counter key reads 0.
    static std::optional<std::vector<MonthFlowData>> unarchiveValue(const PlistValue& archive);
    static std::optional<std::vector<MonthFlowData>> unarchive(std::string_view bytes);

    static constexpr const char* archiverName = "NSKeyedArchiver";
    static constexpr std::uint64_t archiveVersion = 100000;
    static constexpr const char* recordClassName = "MonthFlowData";
    static constexpr const char* arrayClassName = "NSMutableArray";
};

} // namespace veltrane
