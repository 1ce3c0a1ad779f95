#pragma once

#include <filesystem>
#include <string>

namespace veltrane {

// Who this handset is. The unique identifier (40 lower-case hex digits) is 160 random bits made once,
// at the home's first start, and kept in the home, owner-only: it is the only key to the device's
// backups on the server, so nothing anyone else on the machine knows may lead to it. A home that is
// moved or restored from a backup stays the same device; an identifier already kept stays as it is,
// whatever form it was made in, so nothing a server holds under it is orphaned.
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
