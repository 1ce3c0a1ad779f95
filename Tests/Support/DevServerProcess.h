#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace veltrane::testsupport {

// The ports a started veltrane-devserver listens on (all on 127.0.0.1).
struct DevServerPorts {
    int http = 0;
    int tls = 0;
    int apn = 0;
};

// Starts the built veltrane-devserver binary on free loopback ports with the given data directory,
// waits for its ready line, and stops it with SIGTERM when asked or destroyed.
//
//   testsupport::TemporaryHome home;
//   testsupport::DevServerProcess server;
//   auto ports = server.start(home.path() / "server");
//   // http://127.0.0.1:<ports.http>/zefa/resource/...
class DevServerProcess {
public:
    DevServerProcess() = default;
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    // Extra arguments go after the defaults (e.g. {"--fault", "/zefa/resource/softwarelist=500"});
    // "--port N" (and the other two) replace the free-port defaults, so a restart keeps its port.
    // Throws std::runtime_error when the server does not come up within the safety bound.
    DevServerPorts start(const std::filesystem::path& dataDir, const std::vector<std::string>& extraArgs = {});
    // SIGTERM and wait; returns the exit status (0 for a clean shutdown), -1 when not running.
    int stop();

    const DevServerPorts& ports() const { return _ports; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(_ports.http); }
    std::string tlsBaseUrl() const { return "https://127.0.0.1:" + std::to_string(_ports.tls); }
    std::string apnBaseUrl() const { return "http://127.0.0.1:" + std::to_string(_ports.apn); }
    // The secret of the /devserver/… routes, as the server printed it.
    const std::string& adminToken() const { return _adminToken; }
    // "http://127.0.0.1:<http>" + `pathAndQuery` with the admin token added as a query value.
    std::string adminUrl(const std::string& pathAndQuery) const
    {
        return baseUrl() + pathAndQuery + (pathAndQuery.find('?') == std::string::npos ? "?" : "&")
            + "admin=" + _adminToken;
    }
    // What the server printed on stdout up to its ready line (its address lines, ready line).
    std::string output() const;
    // The server process, for benches that read its memory from /proc; -1 when not running.
    pid_t pid() const { return _pid; }

    // Runs the binary with `args` (an admin command, a usage error) to its end, no shell between;
    // gives its exit status (-1 when it did not exit normally) and what it printed on stdout and stderr.
    struct Finished {
        int status = -1;
        std::string output;
        std::string errors;
    };
    static Finished runToEnd(const std::vector<std::string>& args);

    // Where the binary is: ${VELTRANE_BINARY_DIR}/DevServer/veltrane-devserver, or the
    // VELTRANE_DEVSERVER environment variable when set.
    static std::filesystem::path binaryPath();

private:
    pid_t _pid = -1;
    int _outputFd = -1;
    DevServerPorts _ports;
    std::thread _drain;
    std::string _output;
    std::string _adminToken;
};

} // namespace veltrane::testsupport
