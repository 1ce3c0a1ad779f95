#pragma once

#include <filesystem>
#include <string>

namespace veltrane {

// Who this handset is. The unique identifier (40 lower-case hex digits) is made once, at the home's
// first start, and kept in the home, owner-only: a home that is moved or restored from a backup stays
// the same device and still finds what the server keeps under its identifier. It is the SHA-1 of
// /etc/machine-id and the home's path at that first start, which is also what every home was known by
// before the identifier was kept, so an existing home keeps its own.
class DeviceIdentity {
public:
    static std::string uniqueIdentifier();
    // The identifier of the home at `home`, made and kept there when it has none (or a damaged one,
    // which is moved aside). Called from any thread.
    static std::string identifierOfHome(const std::filesystem::path& home);
    static std::filesystem::path identifierPath(const std::filesystem::path& home);
    // The hardware family code, as the platform's `uname` machine field reports it.
    static std::string machineIdentifier();
    static std::string deviceName();
    static std::string systemName();
    static std::string systemVersion();

    static constexpr const char* identifierFileName = "DeviceIdentifier";
};

} // namespace veltrane
