#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

// The handset's push token: 32 random bytes made on first registration and kept, owner-only, in
// the home, so that the server keeps reaching the same device across starts.
class PushToken {
public:
    static constexpr std::size_t size = 32;

    // Where the token lives in the current sandbox home.
    static std::filesystem::path defaultFile();
    // The kept token, or a new one written in its place when there is none or it is not 32 bytes.
    // Nothing when no token could be kept (a new one every start would lose the device's pushes).
    static std::optional<std::vector<std::uint8_t>> loadOrCreate(const std::filesystem::path& file);
    // Lower-case hexadecimal, no separators: how the push channel names a device.
    static std::string hex(const std::vector<std::uint8_t>& token);
};

} // namespace veltrane
