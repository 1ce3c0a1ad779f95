#pragma once

#include "APNSwitch/ProfileServer.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veltrane {

class WorkerPool;

// Hands profile files of the documents directory to the browser: each publication starts a new
// loopback server on the publishing port (32345, then 2 more each time) and opens its address.
// Servers are never stopped while the process runs, so an address stays valid after the browser
// comes to the front. The port is read and advanced on the main thread only.
class ProfilePublisher {
public:
    static constexpr int firstPublishingPort = 32345;
    static constexpr int portStep = 2;

    // The process-wide publisher (never destroyed).
    static ProfilePublisher& shared();

    // Tests make their own on a port range they know to be free; its servers stop with it.
    explicit ProfilePublisher(int firstPort = firstPublishingPort);
    ~ProfilePublisher();
    ProfilePublisher(const ProfilePublisher&) = delete;
    ProfilePublisher& operator=(const ProfilePublisher&) = delete;

    int publishingPort() const { return _publishingPort; }

    // Starts one more server on the current publishing port; a start failure is logged as
    // "Error starting HTTP Server: %@" and goes no further. Returns whether it listens.
    bool startServer();
    // Publishes `fileName`: starts a server, opens "http://127.0.0.1:<port>/<fileName>" through the
    // URL opener (whether or not the server started) and advances the port. Returns the address.
    std::string openSafari(const std::string& fileName, bool* handedToBrowser = nullptr);
    // The move to the background: on a background worker, one more server on the current port when
    // more than a second of background time remains.
    void applicationDidEnterBackground(std::function<double()> backgroundTimeRemaining);
    // Waits for a background start to finish (tests, and orderly process end).
    void waitForBackgroundStart();
    // Stops every server; only for the end of a command-line run.
    void stopAllServers();

    static std::string addressFor(int port, const std::string& fileName);

private:
    bool startServerOnPort(int port);
    void advancePort();

    int _firstPort;
    int _publishingPort;
    std::mutex _serversLock;
    std::vector<std::unique_ptr<ProfileServer>> _servers;
    std::unique_ptr<WorkerPool> _background;
};

} // namespace veltrane
