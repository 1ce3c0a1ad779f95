#include "Render/InstanceChannel.h"

#include "Platform/Log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace veltrane::render {

namespace {

    bool makeAddress(const std::filesystem::path& path, sockaddr_un& address)
    {
        std::memset(&address, 0, sizeof address);
        address.sun_family = AF_UNIX;
        std::string text = path.string();
        if (text.empty() || text.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, text.c_str(), text.size());
        return true;
    }

    int connectTo(const std::filesystem::path& path)
    {
        sockaddr_un address {};
        if (!makeAddress(path, address))
            return -1;
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // Reads until a line break, end of stream, the size limit or `timeoutMs` of silence.
    std::string readLine(int fd, int timeoutMs)
    {
        std::string text;
        char buffer[512];
        while (text.size() <= InstanceChannel::maximumAddressLength) {
            pollfd waiting { fd, POLLIN, 0 };
            if (poll(&waiting, 1, timeoutMs) <= 0)
                break;
            ssize_t count = read(fd, buffer, sizeof buffer);
            if (count <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(count));
            if (text.find('\n') != std::string::npos)
                break;
        }
        auto end = text.find('\n');
        return end == std::string::npos ? text : text.substr(0, end);
    }

    bool isPlainLine(const std::string& text)
    {
        if (text.empty() || text.size() > InstanceChannel::maximumAddressLength)
            return false;
        for (unsigned char c : text)
            if (c < 0x20 || c == 0x7F)
                return false;
        return true;
    }

} // namespace

std::filesystem::path InstanceChannel::socketPathInHome(const std::filesystem::path& home)
{
    return home / "veltrane.sock";
}

bool InstanceChannel::handOver(const std::filesystem::path& socketPath, const std::string& address)
{
    if (!isPlainLine(address))
        return false;
    int fd = connectTo(socketPath);
    if (fd < 0)
        return false;
    std::string line = address + "\n";
    bool sent = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    bool confirmed = sent && readLine(fd, 5000) == "ok";
    close(fd);
    return confirmed;
}

bool InstanceChannel::listen(const std::filesystem::path& socketPath)
{
    sockaddr_un address {};
    if (!makeAddress(socketPath, address)) {
        Log::warning("launch-address socket path too long: " + socketPath.string());
        return false;
    }
    if (int live = connectTo(socketPath); live >= 0) {
        close(live);
        return false;
    }
    std::error_code ignored;
    std::filesystem::remove(socketPath, ignored); // left by an instance that did not shut down
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Owner-only from the start: no window in which another user could connect.
    mode_t previous = umask(0077);
    bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    umask(previous);
    if (!bound || ::listen(fd, 8) != 0) {
        Log::warning("cannot listen for launch addresses on " + socketPath.string() + ": " + std::strerror(errno));
        close(fd);
        return false;
    }
    _socket = fd;
    _path = socketPath;
    return true;
}

std::vector<std::string> InstanceChannel::receive()
{
    std::vector<std::string> addresses;
    if (_socket < 0)
        return addresses;
    while (true) {
        int client = accept4(_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            break;
        ucred peer {};
        socklen_t length = sizeof peer;
        bool sameUser = getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
        std::string line = sameUser ? readLine(client, 500) : std::string();
        if (sameUser && isPlainLine(line)) {
            addresses.push_back(line);
            static const char reply[] = "ok\n";
            (void)!write(client, reply, sizeof reply - 1);
        }
        close(client);
    }
    return addresses;
}

InstanceChannel::~InstanceChannel()
{
    if (_socket >= 0) {
        close(_socket);
        std::error_code ignored;
        std::filesystem::remove(_path, ignored);
    }
}

} // namespace veltrane::render
