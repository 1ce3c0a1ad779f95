#include "APNSwitch/ProfilePublisher.h"

#include "Platform/Log.h"
#include "Platform/Sandbox.h"
#include "Platform/UrlEncoding.h"
#include "Platform/UrlOpener.h"
#include "Platform/WorkerPool.h"

namespace veltrane {

ProfilePublisher& ProfilePublisher::shared()
{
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
    return startServerOnPort(_publishingPort);
}

bool ProfilePublisher::startServerOnPort(int port)
{
    auto server = std::make_unique<ProfileServer>(Sandbox::documentsDirectory(), port);
    if (auto error = server->start()) {
        Log::error("Error starting HTTP Server: " + *error);
        return false;
    }
    std::lock_guard guard(_serversLock);
    _servers.push_back(std::move(server));
    return true;
}

std::string ProfilePublisher::openSafari(const std::string& fileName, bool* handedToBrowser)
{
    startServer();
    std::string address = addressFor(_publishingPort, fileName);
    bool opened = UrlOpener::shared()->open(address);
    if (handedToBrowser)
        *handedToBrowser = opened;
    advancePort();
    return address;
}

void ProfilePublisher::advancePort()
{
    // A port number has 16 bits; a very long run starts the sequence over.
    _publishingPort += portStep;
    if (_publishingPort > 65535)
        _publishingPort = _firstPort;
}

void ProfilePublisher::applicationDidEnterBackground(std::function<double()> backgroundTimeRemaining)
{
    // The port is read here, on the main thread: the worker never touches the counter.
    int port = _publishingPort;
    _background->submit([this, port, remaining = std::move(backgroundTimeRemaining)] {
        if (remaining() > 1.0)
            startServerOnPort(port);
    });
}

void ProfilePublisher::waitForBackgroundStart()
{
    _background->waitIdle();
}

void ProfilePublisher::stopAllServers()
{
    std::vector<std::unique_ptr<ProfileServer>> servers;
    {
        std::lock_guard guard(_serversLock);
        servers.swap(_servers);
    }
    servers.clear();
}

} // namespace veltrane
