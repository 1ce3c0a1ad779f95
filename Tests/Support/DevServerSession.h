#pragma once

// Header-only: it needs the settings store, and only tests that link Core include it.
#include "Core/SettingsStore.h"
#include "Platform/RunLoop.h"

#include "Support/DevServerProcess.h"
#include "Support/TemporaryHome.h"

#include <string>
#include <vector>

namespace veltrane::testsupport {

// A joined handset talking to a veltrane-devserver of the test's own: the main loop bound to this
// thread, a fresh home, the server started on free loopback ports and `ServerUrl` pointing at it
// (saved, so a restart of the settings store finds it). Declare loaders after the session, so
// they are gone before it runs the last posted callbacks and forgets the settings.
class DevServerSession {
public:
    explicit DevServerSession(const std::vector<std::string>& serverArguments = {})
    {
        RunLoop::main().bindToCurrentThread();
        SettingsStore::shared().resetForTesting();
        _server.start(_home.path() / "server", serverArguments);
        SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(_server.baseUrl()));
        SettingsStore::shared().save();
    }
    ~DevServerSession()
    {
        RunLoop::main().runPending();
        SettingsStore::shared().resetForTesting();
    }
    DevServerSession(const DevServerSession&) = delete;
    DevServerSession& operator=(const DevServerSession&) = delete;

    const TemporaryHome& home() const { return _home; }
    DevServerProcess& server() { return _server; }

private:
    TemporaryHome _home;
    DevServerProcess _server;
};

} // namespace veltrane::testsupport
