#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veltrane::render {

// How a second `veltrane zefa://…` hands its launch address to the instance already running on the
// same home, as a handset hands a launch address to a running app: a Unix socket in the home,
// owner-only, that takes one line per connection from processes of the same user.
class InstanceChannel {
public:
    InstanceChannel() = default;
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // "<home>/veltrane.sock".
    static std::filesystem::path socketPathInHome(const std::filesystem::path& home);
    // Gives `address` to a running instance; true once it confirmed. False when none listens.
    static bool handOver(const std::filesystem::path& socketPath, const std::string& address);

    // Starts taking addresses. False when another live instance holds the socket or it cannot be
    // made; a socket left by a crashed instance is replaced.
    bool listen(const std::filesystem::path& socketPath);
    // The addresses handed over since the last call; never blocks on a slow sender for long.
    std::vector<std::string> receive();

    static constexpr std::size_t maximumAddressLength = 4096;

private:
    int _socket = -1;
    std::filesystem::path _path;
};

} // namespace veltrane::render
