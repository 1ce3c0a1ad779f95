#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace veltrane::testsupport {

// A small HTTP server of the test's own on 127.0.0.1 and a free port, for staging answers and
// faults. Register handlers on server() before start(); stops when destroyed.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();

    httplib::Server& server() { return *_server; }
    void start();
    void stop();
    int port() const { return _port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }

private:
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
};

} // namespace veltrane::testsupport
