#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veltrane::render {

// How a second `veltrane zefa://…` hands its launch address to the instance already running on the
// same home, as a handset hands a launch address to a running app: a Unix socket in the home,
// owner-only, that takes one line per connection from processes of the same user. The connections
// are read on a thread of the channel's own, each within `readDeadlineMs` from its arrival, so a
// sender that trickles its bytes holds up neither the main thread nor the other senders.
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
    // The addresses handed over since the last call; never blocks.
    std::vector<std::string> receive();

    static constexpr std::size_t maximumAddressLength = 4096;
    static constexpr int readDeadlineMs = 2000;
    static constexpr std::size_t maximumSenders = 16;

private:
    void serve();

    int _socket = -1;
    int _wake = -1; // an eventfd that ends the reading thread
    std::filesystem::path _path;
    std::thread _reader;
    std::mutex _lock;
    std::vector<std::string> _received;
};

} // namespace veltrane::render
