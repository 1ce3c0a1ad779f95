#include "Platform/HttpCancellation.h"

#include <sys/socket.h>

namespace veltrane {

void HttpCancellation::cancel()
{
    std::lock_guard guard(_lock);
    _cancelled = true;
    // Shut down, not closed: the client still owns the descriptors and closes them itself.
    for (int socket : _sockets)
        ::shutdown(socket, SHUT_RDWR);
}

bool HttpCancellation::isCancelled() const
{
    std::lock_guard guard(_lock);
    return _cancelled;
}

bool HttpCancellation::attach(int socket)
{
    std::lock_guard guard(_lock);
    if (_cancelled)
        return false;
    _sockets.insert(socket);
    return true;
}

void HttpCancellation::detach(int socket)
{
    std::lock_guard guard(_lock);
    _sockets.erase(socket);
}

} // namespace veltrane
