#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// The text of an XML property-list date, in seconds since 1970 UTC, over the years 0001-9999.
// Read: "YYYY-MM-DD", optionally "THH", ":MM", ":SS" and a fraction of a second, then "Z", as
// other readers accept it. Written: whole seconds, always "YYYY-MM-DDTHH:MM:SSZ".
class PlistDateText {
public:
    static std::optional<double> parse(std::string_view text);
    // The date cut to whole seconds, clamped to the years 0001-9999.
    static std::string format(double secondsSince1970);

    static constexpr double earliest = -62135596800.0; // 0001-01-01T00:00:00Z
    static constexpr double latest = 253402300799.0; // 9999-12-31T23:59:59Z
};

} // namespace veltrane
