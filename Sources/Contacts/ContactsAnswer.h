#pragma once

#include "Platform/PlistValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// Readers of the address-book endpoints' answers. Anything that is not what the server is meant
// to send is not understood, and the caller fails the task rather than reading it as "no backup".
class ContactsAnswer {
public:
    // Whether an HTTP status says the server did what was asked (2xx).
    static bool isSuccessStatus(long status) { return status >= 200 && status < 300; }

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

    // Whether the answer to an upload acknowledges it: the server may say nothing at all, but
    // anything it does say must be a property-list dictionary (an error page is no receipt).
    static bool isUploadAcknowledgement(std::string_view body);

    // A value read as a whole number, the way a count sent as text or a real is still understood:
    // integers and reals (cut toward zero, clamped to 32 bits), texts by their leading digits,
    // booleans as 1 / 0, anything else 0.
    static int wholeNumber(const PlistValue& value);

    static constexpr const char* recordListKey = "recordlist";
};

} // namespace veltrane
