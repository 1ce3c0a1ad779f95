#pragma once

#include <optional>
#include <string>

namespace veltrane {

// The subscriber's mobile carrier as the handset's telephony service reports it.
struct Carrier {
    std::string carrierName;
    std::string mobileCountryCode;
    std::string mobileNetworkCode;
    std::string isoCountryCode;
};

// The telephony stand-in of a desktop: the carrier is described by "carrier.plist" in the sandbox
// home (a dictionary with the four keys of Carrier); no such file means no SIM. A key the file
// leaves out reads as the empty text. Read afresh on every call, from any thread.
class TelephonyNetworkInfo {
public:
    static std::optional<Carrier> subscriberCellularProvider();

    static constexpr const char* carrierFileName = "carrier.plist";
};

} // namespace veltrane
