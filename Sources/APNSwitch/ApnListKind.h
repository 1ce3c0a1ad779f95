#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// The two APN lists: the public network ("公网") and the private network ("专网").
enum class ApnListKind { Internet, Intranet };

// "internetAPN" / "intranetAPN": how the screens name a list.
std::string_view kindValue(ApnListKind kind);
std::optional<ApnListKind> listKindFromValue(std::string_view value);
// The beginning of every record file name of the list.
std::string_view recordFilePrefix(ApnListKind kind);
// The list's name in the current-setting file.
std::string_view listLabel(ApnListKind kind);
// What the list's row switch says when the record's profile file is gone.
std::string_view missingProfileMessage(ApnListKind kind);

} // namespace veltrane
