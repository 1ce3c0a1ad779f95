#pragma once

#include "Platform/RecordingUrlOpener.h"
#include "Platform/UrlOpener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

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

// A first publishing port whose next few steps are free too, so that parallel test programs do not
// publish on each other's servers.
inline int freePublishingPortBase(int steps = 4)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        int port = ntohs(address.sin_port);
        ::close(probe);
        bool allFree = port + 2 * steps <= 65535;
        for (int step = 0; allFree && step <= steps; ++step)
            allFree = loopbackPortIsFree(port + 2 * step);
        if (allFree)
            return port;
    }
    return 40000;
}

inline std::string fileContents(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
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
