#pragma once

#include "APNSwitch/ServiceAnnouncer.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace veltrane {

// One loopback web server that hands configuration profiles of the documents directory to the
// browser. It listens on 127.0.0.1 only and answers "not found" to everything that is not an
// existing regular ".mobileconfig" file directly in its root.
class ProfileServer {
public:
    static constexpr const char* serviceType = "_http._tcp.";
    static constexpr const char* profileContentType = "application/x-apple-aspen-config";

    ProfileServer(std::filesystem::path documentRoot, int port);
    ~ProfileServer();
    ProfileServer(const ProfileServer&) = delete;
    ProfileServer& operator=(const ProfileServer&) = delete;

    // Binds the port and starts serving on a thread of its own; the error text when the port cannot
    // be had (a taken port fails: the socket does not share ports).
    std::optional<std::string> start();
    void stop();
    int port() const { return _port; }

    // Whether a request path names a file the server may hand out (one component, ".mobileconfig").
    static bool isServableName(std::string_view name);

private:
    void answer(const httplib::Request& request, httplib::Response& response) const;

    std::filesystem::path _documentRoot;
    int _port;
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    std::atomic<bool> _listenReturned = false;
    ServiceAnnouncer _announcer;
};

} // namespace veltrane
