#pragma once

#include "Platform/TelephonyNetworkInfo.h"

#include <optional>
#include <string>

namespace veltrane {

// The carrier report: the work of the device-information task, which tells the management server
// which mobile carrier the handset uses. Its outcome is ignored by the system; the last one is
// kept so the command line can show what was sent.
class DeviceInfoReporter {
public:
    enum class Status { NotRun, Sent, NoServerAddress, TransportFailed };
    struct Report {
        Status status = Status::NotRun;
        std::string body;
        std::string url;
        long httpStatus = 0;
        std::string failure;
    };

    // One line of JSON with the fields in their fixed order; no carrier gives four empty values.
    static std::string carrierBody(const std::optional<Carrier>& carrier);
    // Reads the carrier, builds the body and posts it, when there is a server address. Blocks the
    // calling worker for the exchange.
    static Report detectAndPostDeviceInfo();
    static Report lastReport();
};

} // namespace veltrane
