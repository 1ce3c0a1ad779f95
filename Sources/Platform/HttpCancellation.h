#pragma once

#include <mutex>
#include <set>

namespace veltrane {

// Ends the exchanges sent under it at once, from any thread: their sockets are shut down, so a
// long-poll does not keep a stopping service waiting for its time-out. Once cancelled it stays so.
class HttpCancellation {
public:
    void cancel();
    bool isCancelled() const;

    // For the HTTP client: the sockets its exchanges open and close under this cancellation.
    // `attach` refuses (false) once cancelled, so no new connection starts.
    bool attach(int socket);
    void detach(int socket);

private:
    mutable std::mutex _lock;
    std::set<int> _sockets;
    bool _cancelled = false;
};

} // namespace veltrane
