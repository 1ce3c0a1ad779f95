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
// loopback server on the publishing port (32345, then 2 more each time) for that one file and opens
// its address. A port that cannot be bound (another process holds it) is passed over for the next
// of the sequence, so the address opened is always one of our servers; one of our own background
// servers already on the port is used as it is. A server serves its file once, or for
// `servingSeconds` when nobody fetches it. The port is read and advanced on the main thread only.
class ProfilePublisher {
public:
    static constexpr int firstPublishingPort = 32345;
    static constexpr int portStep = 2;
    // How many ports of the sequence a publication tries before it gives up.
    static constexpr int portAttempts = 32;
    static constexpr double defaultServingSeconds = 120;

    // The process-wide publisher (never destroyed).
    static ProfilePublisher& shared();

    // Tests make their own on a port range they know to be free; its servers stop with it.
    explicit ProfilePublisher(int firstPort = firstPublishingPort);
    ~ProfilePublisher();
    ProfilePublisher(const ProfilePublisher&) = delete;
    ProfilePublisher& operator=(const ProfilePublisher&) = delete;

    int publishingPort() const { return _publishingPort; }
    // How long a published profile stays on offer when nobody fetches it (the command line's --serve).
    void setServingSeconds(double seconds) { _servingSeconds = seconds; }
    double servingSeconds() const { return _servingSeconds; }

    // Starts one more server on the current publishing port, serving nothing until a publication
    // takes it; a start failure is logged as "Error starting HTTP Server: %@" and goes no further.
    // Returns whether it listens.
    bool startServer();
    // Publishes `fileName`: a server for it on the first port of the sequence that is ours or can be
    // bound (each failure logged as above), its address "http://127.0.0.1:<port>/<fileName>" opened
    // through the URL opener (`handedToBrowser` says whether the opener took it), and the port
    // advanced past it. Returns the address; empty, with nothing opened and an error logged, when
    // none of the ports could be had.
    std::string openSafari(const std::string& fileName, bool* handedToBrowser = nullptr);
    // Whether a published profile is still on offer (not fetched, not out of time).
    bool isServing() const;
    // The move to the background: on a background worker, one more server on the current port when
    // more than a second of background time remains.
    void applicationDidEnterBackground(std::function<double()> backgroundTimeRemaining);
    // Waits for a background start to finish (tests, and orderly process end).
    void waitForBackgroundStart();
    // Stops every server; only for the end of a command-line run.
    void stopAllServers();

    static std::string addressFor(int port, const std::string& fileName);

private:
    bool startServerOnPort(int port, const std::string& fileName);
    // One of our servers still listening on `port`, if any.
    ProfileServer* runningServerOn(int port);
    int portAfter(int port) const;

    int _firstPort;
    int _publishingPort;
    double _servingSeconds = defaultServingSeconds;
    mutable std::mutex _serversLock;
    std::vector<std::unique_ptr<ProfileServer>> _servers;
    std::unique_ptr<WorkerPool> _background;
};

} // namespace veltrane
