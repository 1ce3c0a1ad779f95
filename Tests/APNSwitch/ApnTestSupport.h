#pragma once

#include "APNSwitch/ProfilePublisher.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/UrlOpener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace veltrane::testsupport {

// Whether nobody listens on 127.0.0.1:port right now.
inline bool loopbackPortIsFree(int port)
{
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool free = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return free;
}

// The lowest port the kernel hands out on its own (to port-0 servers and to outgoing connections).
inline int firstEphemeralPort()
{
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    return range >> low && low > 12000 ? low : 32768;
}

// A first publishing port whose next few steps are free too, so that parallel test programs do not
// publish on each other's servers. It is drawn below the kernel's own range: a port the kernel may give
// to another test's connection at any moment could be gone again before the publisher binds it. The
// range also stays clear of the real publishing ports (32345 on), which the command-line tests use.
inline int freePublishingPortBase(int steps = 4)
{
    int high = std::min(firstEphemeralPort(), ProfilePublisher::firstPublishingPort) - 2 * steps - 100;
    int low = std::max(1024, high - 10000);
    std::mt19937 random(std::random_device {}() ^ static_cast<unsigned>(::getpid()));
    std::uniform_int_distribution<int> pick(low, high);
    for (int attempt = 0; attempt < 200; ++attempt) {
        int port = pick(random);
        bool allFree = true;
        for (int step = 0; allFree && step <= steps; ++step)
            allFree = loopbackPortIsFree(port + 2 * step);
        if (allFree)
            return port;
    }
    return low;
}

inline std::string fileContents(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Whether `condition` comes true while servers work on their own threads (a safety bound only).
inline bool eventually(const std::function<bool()>& condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Installs a recording URL opener for the test's lifetime, then puts the previous one back.
class RecordingOpenerScope {
public:
    RecordingOpenerScope()
        : _previous(UrlOpener::shared())
    {
        UrlOpener::setShared(_opener);
    }
    ~RecordingOpenerScope() { UrlOpener::setShared(_previous); }
    std::vector<std::string> opened() const { return _opener->opened(); }

private:
    std::shared_ptr<UrlOpener> _previous;
    std::shared_ptr<RecordingUrlOpener> _opener = std::make_shared<RecordingUrlOpener>();
};

} // namespace veltrane::testsupport
