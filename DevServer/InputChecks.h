#pragma once

#include "Platform/PlistValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::devserver {

// Checks shared by every handler of outside input: a failed check is a 400 with the reason.
class InputChecks {
public:
    static bool isValidUtf8(std::string_view text);
    // Every key and string inside the value is valid UTF-8.
    static bool hasValidUtf8(const PlistValue& value);
    // Decimal integer text (optional leading "-"), nothing else, in the int64 range.
    static std::optional<std::int64_t> parseInteger(std::string_view text);
    // A posted property list of the expected root kind with valid UTF-8 text; the reason in *reason.
    static std::optional<PlistValue> parseBody(
        std::string_view body, PlistValue::Kind expectedRoot, std::string* reason);
};

} // namespace veltrane::devserver
