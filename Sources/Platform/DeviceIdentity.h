#pragma once

#include <string>

namespace veltrane {

// Who this handset is. On Linux the unique identifier is stable per installation: the SHA-1 of
// /etc/machine-id and the sandbox home, as 40 lower-case hex digits.
class DeviceIdentity {
public:
    static std::string uniqueIdentifier();
    // The hardware family code, as the platform's `uname` machine field reports it.
    static std::string machineIdentifier();
    static std::string deviceName();
    static std::string systemName();
    static std::string systemVersion();
};

} // namespace veltrane
