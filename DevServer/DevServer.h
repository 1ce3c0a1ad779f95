#pragma once

#include "DevServer/FaultPlan.h"

#include <filesystem>
#include <string>

namespace veltrane::devserver {

struct DevServerOptions {
    std::string host = "127.0.0.1";
    // 0 picks a free port; the ready line names the ports in use.
    int port = 8080;
    int tlsPort = 8443;
    int apnPort = 8007;
    std::filesystem::path dataDirectory;
    FaultPlan faults;
    double pushWaitSeconds = 25;
    // Every request body but an address-book upload, which may carry a whole book: 100,000
    // persons with every field filled take about 150 MB of XML.
    size_t maximumBodyBytes = 16u << 20;
    size_t maximumBackupBodyBytes = size_t { 512 } << 20;
    // The secret of the /devserver/… routes; empty: the one kept in the data folder.
    std::string adminToken;
};

// The three listeners (management HTTP, enrollment HTTPS, APN) over one store. run() serves until
// SIGINT or SIGTERM, then stops the listeners, lets running requests end and closes the database.
class DevServer {
public:
    explicit DevServer(DevServerOptions options)
        : _options(std::move(options))
    {
    }
    // The exit status: 0 after a clean shutdown, 1 when the server could not start.
    int run();

    static std::filesystem::path defaultDataDirectory();
    // The same in words, for help texts (which must not show the home of the machine that made them).
    static constexpr const char* defaultDataDirectoryText
        = "$XDG_DATA_HOME/veltrane-devserver, else ~/.local/share/veltrane-devserver";

private:
    DevServerOptions _options;
};

} // namespace veltrane::devserver
