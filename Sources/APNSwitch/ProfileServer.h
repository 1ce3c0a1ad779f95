#pragma once

#include "APNSwitch/ServiceAnnouncer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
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

// One loopback web server that hands one configuration profile of the documents directory to the
// browser. It listens on 127.0.0.1 only and answers "not found" to everything but the one file it
// was given, when that is an existing regular ".mobileconfig" file directly in its root. A profile
// holds the APN password and any local user can connect, so the server serves no longer than
// needed: it stops once the file has been fetched, or when its time is up.
class ProfileServer {
public:
    static constexpr const char* serviceType = "_http._tcp.";
    static constexpr const char* profileContentType = "application/x-apple-aspen-config";

    ProfileServer(std::filesystem::path documentRoot, int port);
    ~ProfileServer();
    ProfileServer(const ProfileServer&) = delete;
    ProfileServer& operator=(const ProfileServer&) = delete;

    // Binds the port and starts listening on a thread of its own, serving nothing until `serve`,
    // and for `lifetimeSeconds` at most; the error text when the port cannot be had (a taken port
    // fails: the socket does not share ports).
    std::optional<std::string> start(double lifetimeSeconds);
    // Serves `fileName` alone from now on, for `lifetimeSeconds` from now at most.
    void serve(const std::string& fileName, double lifetimeSeconds);
    void stop();
    int port() const { return _port; }
    // Still listening: neither fetched nor out of time nor stopped.
    bool isServing() const;

    // Whether a request path names a file the server may hand out (one component, ".mobileconfig").
    static bool isServableName(std::string_view name);

private:
    void answer(const httplib::Request& request, httplib::Response& response);
    // Stops the listener once the file was fetched or the time is up.
    void watch();

    std::filesystem::path _documentRoot;
    int _port;
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    std::atomic<bool> _listenReturned = false;
    mutable std::mutex _lock;
    std::condition_variable _changed;
    std::string _servedName;
    std::chrono::steady_clock::time_point _deadline;
    bool _finished = false; // fetched, out of time or stopped
    std::thread _watcher;
    ServiceAnnouncer _announcer;
};

} // namespace veltrane
