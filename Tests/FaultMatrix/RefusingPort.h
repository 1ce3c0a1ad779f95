#pragma once

// Header-only: both fault tables use it.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace veltrane::testsupport {

// A loopback port bound but never listened on, for as long as this lives: a connection to it is
// refused at once, and no other process (tests run side by side) can take it meanwhile, as it
// could a port merely found free and let go.
class RefusingPort {
public:
    RefusingPort()
        : _socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (_socket >= 0 && ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            _port = ntohs(address.sin_port);
    }
    ~RefusingPort()
    {
        if (_socket >= 0)
            ::close(_socket);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return _port; }

private:
    int _socket;
    int _port = 0;
};

} // namespace veltrane::testsupport
