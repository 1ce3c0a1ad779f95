#pragma once

#include "Core/Result.h"

#include <optional>
#include <string>

namespace veltrane {

// The text the personal contacts page shows when a backup (task type 6) or a restore (type 7)
// ends: the error's description, or the summary of the changes dictionary.
class ContactsResultMessage {
public:
    static std::string forResult(int taskType, const Result& result);
    static std::string forChanges(int taskType, const PlistDictionary& changes);
    // The restore preview under the restore confirmation, in the restore result's words:
    // "本地新增:%d\n本地更改:%d\n本地不变:%d" (every line, zero included).
    static std::string forPreview(const PlistDictionary& preview);
    // The counts line: "本地:%d, 云端:%d".
    // "本地:N, 云端:M"; the server's count as "未知" when it could not be had.
    static std::string countsLine(int localCount, std::optional<int> serverCount);
};

} // namespace veltrane
