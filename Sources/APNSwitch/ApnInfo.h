#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// One APN record. Every field is text; a field that was never set is empty.
struct ApnInfo {
    std::string apnDesc;
    std::string apn;
    std::string user;
    std::string pwd;
    std::string status; // "YES" for the active record of its list; anything else reads as inactive
    std::string ip; // proxy host; empty means no proxy
    std::string port; // proxy port as text

    bool isActive() const { return status == "YES"; }

    // The record file's text: the seven fields in order, each but the last followed by its separator.
    std::string recordText() const;
    // Parses a record file's text. Nothing when a separator is missing or the separators are out of
    // order (a field held a separator character): such a file is not a record of ours.
    static std::optional<ApnInfo> fromRecordText(std::string_view text);

    bool operator==(const ApnInfo&) const = default;
};

// The separators of the record-file format, in field order, as UTF-8.
namespace ApnSeparator {
    inline constexpr std::string_view afterDesc = "\u03B1"; // α
    inline constexpr std::string_view afterApn = "\u03B2"; // β
    inline constexpr std::string_view afterUser = "\u03B3"; // γ
    inline constexpr std::string_view afterPwd = "\u03BB"; // λ
    inline constexpr std::string_view afterStatus = "\u03BC"; // μ
    inline constexpr std::string_view afterIp = "\u03BD"; // ν
    inline constexpr std::string_view all[] = { afterDesc, afterApn, afterUser, afterPwd, afterStatus, afterIp };
} // namespace ApnSeparator

} // namespace veltrane
