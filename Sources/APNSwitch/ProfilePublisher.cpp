/*
 * Serves profile files over HTTP on the loopback address and hands their address to the browser.
 * openSafari reuses a running server on the current port or starts one, then moves the port on for
 * the next publication. The list of servers is shared with a single background worker and guarded
 * by _serversLock, while the port counter is kept off that worker.
 */
#include "APNSwitch/ProfilePublisher.h"

#include "Platform/Log.h"
#include "Platform/Sandbox.h"
#include "Platform/UrlEncoding.h"
#include "Platform/UrlOpener.h"
#include "Platform/WorkerPool.h"

#include <algorithm>

namespace veltrane {

ProfilePublisher& ProfilePublisher::shared()
{
    // Created on first use and never deleted, so the destructor does not run for it at process
    // exit.
    static ProfilePublisher* publisher = new ProfilePublisher();
    return *publisher;
}

ProfilePublisher::ProfilePublisher(int firstPort)
    : _firstPort(firstPort)
    , _publishingPort(firstPort)
    , _background(std::make_unique<WorkerPool>(1))
{
}

ProfilePublisher::~ProfilePublisher()
{
    // The order matters: a background start still under way could add a server after the list was
    // emptied.
    waitForBackgroundStart();
    stopAllServers();
}

std::string ProfilePublisher::addressFor(int port, const std::string& fileName)
{
    // A profile is named after its APN, which may hold "#", "?", "%" or spaces.
    return "http://127.0.0.1:" + std::to_string(port) + "/" + UrlEncoding::encodePathSegment(fileName);
}

bool ProfilePublisher::startServer()
{
    return startServerOnPort(_publishingPort, {});
}

bool ProfilePublisher::startServerOnPort(int port, const std::string& fileName)
{
    auto server = std::make_unique<ProfileServer>(Sandbox::documentsDirectory(), port);
    // An error text means failure; the server then never enters the list and is destroyed on
    // return.
    if (auto error = server->start(_servingSeconds)) {
        Log::error("Error starting HTTP Server: " + *error);
        return false;
    }
    // An empty name starts the server without giving it a profile, as startServer and the
    // background start do.
    if (!fileName.empty())
        server->serve(fileName, _servingSeconds);
    std::lock_guard guard(_serversLock);
    // Servers that are done make room.
    std::erase_if(_servers, [](const auto& kept) { return !kept->isServing(); });
    _servers.push_back(std::move(server));
    return true;
}

ProfileServer* ProfilePublisher::runningServerOn(int port)
{
    std::lock_guard guard(_serversLock);
    // A finished server can stay in the list until the next successful start, so a matching port
    // alone is not enough.
    for (auto& server : _servers)
        if (server->port() == port && server->isServing())
            return server.get();
    return nullptr;
}

std::string ProfilePublisher::openSafari(const std::string& fileName, bool* handedToBrowser)
{
    if (handedToBrowser)
        *handedToBrowser = false;
    int port = _publishingPort;
    for (int attempt = 0; attempt < portAttempts; ++attempt, port = portAfter(port)) {
        bool ours = false;
        // Looked up before any start, so a port already being served takes the new file instead of
        // being opened a second time.
        if (ProfileServer* running = runningServerOn(port)) {
            running->serve(fileName, _servingSeconds);
            ours = true;
        }
        if (ours || startServerOnPort(port, fileName)) {
            std::string address = addressFor(port, fileName);
            bool opened = UrlOpener::shared()->open(address);
            if (handedToBrowser)
                *handedToBrowser = opened;
            // The counter moves even when the browser refused the address, but stays put when no
            // port could be had, so the next call begins at the same port.
            _publishingPort = portAfter(port);
            return address;
        }
    }
    Log::error("no loopback port could be had for the profile " + fileName + " (tried " + std::to_string(portAttempts)
        + " from " + std::to_string(_publishingPort) + ")");
    return {};
}

bool ProfilePublisher::isServing() const
{
    std::lock_guard guard(_serversLock);
    return std::any_of(_servers.begin(), _servers.end(), [](const auto& server) { return server->isServing(); });
}

int ProfilePublisher::portAfter(int port) const
{
    // A port number has 16 bits; a very long run starts the sequence over.
    port += portStep;
    // With a step of 2, for example, 65534 would lead to 65536 and so back to _firstPort.
    return port > 65535 ? _firstPort : port;
}

void ProfilePublisher::applicationDidEnterBackground(std::function<double()> backgroundTimeRemaining)
{
    // The port is read here, on the main thread: the worker never touches the counter.
    int port = _publishingPort;
    // The remaining time is asked when the job runs, not when it is queued, so the callback must
    // be callable from the worker thread. At one second or less no server is started.
    _background->submit([this, port, remaining = std::move(backgroundTimeRemaining)] {
        if (remaining() > 1.0)
            startServerOnPort(port, {});
    });
}

void ProfilePublisher::waitForBackgroundStart()
{
    _background->waitIdle();
}

void ProfilePublisher::stopAllServers()
{
    // The servers are moved out under the lock and destroyed after it is released, so their
    // shutdown does not block other users of the list.
    std::vector<std::unique_ptr<ProfileServer>> servers;
    {
        std::lock_guard guard(_serversLock);
        servers.swap(_servers);
    }
    servers.clear();
}

} // namespace veltrane
