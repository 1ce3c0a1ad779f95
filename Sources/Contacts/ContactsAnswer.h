#pragma once

#include "Platform/PlistValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// Readers of the address-book endpoints' answers: the status (its latest version and count) and
// the records of one version.
class ContactsAnswer {
public:
    // The status answer: a dictionary whose first key names the latest version and whose value
    // counts its persons.
    struct LatestVersion {
        std::string version;
        PlistValue count;
    };
    struct Status {
        // Nothing when the server holds no backup yet (an empty dictionary).
        std::optional<LatestVersion> latest;
    };
    // Nothing for an empty body, a non-property-list or a non-dictionary.
    static std::optional<Status> parseStatus(std::string_view body);

    // The records of one version: the array under "recordlist" of a dictionary, else nothing.
    static std::optional<PlistArray> parseRecordList(std::string_view body);

    // A value read as a whole number, the way a count sent as text or a real is still understood:
    // integers and reals (cut toward zero, clamped to 32 bits), texts by their leading digits,
    // booleans as 1 / 0, anything else 0.
    static int wholeNumber(const PlistValue& value);

    static constexpr const char* recordListKey = "recordlist";
};

} // namespace veltrane
