/*
 * Runs an HTTP server on a thread of its own: start() binds a free loopback port first, then
 * listens in the background, and stop() ends both.
 */
#include "Support/LoopbackServer.h"

#include <chrono>
#include <stdexcept>

namespace veltrane::testsupport {

LoopbackServer::LoopbackServer()
    : _server(std::make_unique<httplib::Server>())
{
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

void LoopbackServer::start()
{
    _port = _server->bind_to_any_port("127.0.0.1");
    if (_port <= 0)
        throw std::runtime_error("no free loopback port");
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // listen_after_bind() sets is_running once its accept loop is up.
    for (int attempt = 0; attempt < 5000 && !_server->is_running(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LoopbackServer::stop()
{
    if (_thread.joinable()) {
        // listen_after_bind() holds the thread until the server stops, so joining first would
        // hang.
        _server->stop();
        _thread.join();
    }
}

} // namespace veltrane::testsupport
