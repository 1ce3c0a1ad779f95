// veltrane-devserver: a development management server for the Veltrane handset client.
#include "DevServer/AdminCommands.h"
#include "DevServer/DevServer.h"
#include "Platform/CommandLine.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <vector>

using namespace veltrane;
using namespace veltrane::devserver;

// The options below write straight into `options` and `faults` while the command line is parsed,
// so both must outlive the parse. An administrative command ends the process before any server
// object is built.
int main(int argc, char** argv)
{
    CLI::App app { "Development management server for the Veltrane client" };
    CommandLine::prepare(app);
    DevServerOptions options;
    // Set before parsing, so it stays in force unless --data replaces it.
    options.dataDirectory = DevServer::defaultDataDirectory();
    std::vector<std::string> faults;
    app.add_option("--host", options.host, "Address to listen on")->capture_default_str();
    app.add_option("--port", options.port, "Management server port (0: any free port, and the other two as well)")
        ->capture_default_str()
        ->check(CommandLine::port());
    // The option pointer is kept because only its count() tells a port given on the command line
    // from an untouched default.
    auto* tlsPort = app.add_option("--tls-port", options.tlsPort, "HTTPS enrollment port (0: any free port)")
                        ->capture_default_str()
                        ->check(CommandLine::port());
    auto* apnPort = app.add_option("--apn-port", options.apnPort, "APN activation and advert port (0: any free port)")
                        ->capture_default_str()
                        ->check(CommandLine::port());
    app.add_option("--data", options.dataDirectory,
           std::string("Data directory: database, certificate (default: ") + DevServer::defaultDataDirectoryText + ")")
        ->check(CommandLine::folder());
    app.add_option("--fault", faults,
        "WHERE=MODE, MODE one of " + std::string(veltrane::devserver::FaultPlan::modeList)
            + "; WHERE a path, PATH?QUERYNAME or \"GET|POST PATH\" (repeatable)");
    app.add_option(
           "--max-body", options.maximumBodyBytes, "Largest request body in bytes (address-book uploads excepted)")
        ->capture_default_str()
        ->check(CLI::Range(size_t { 1024 }, size_t { 1 } << 30));
    // The size_t operand matters: 4 << 30 is 4294967296, too large for a 32-bit int.
    app.add_option("--max-backup-body", options.maximumBackupBodyBytes, "Largest address-book upload in bytes")
        ->capture_default_str()
        ->check(CLI::Range(size_t { 1024 }, size_t { 4 } << 30));
    app.add_option("--admin-token", options.adminToken,
        "Secret of the /devserver/ routes (default: the one kept in the data folder, made at first start)");
    app.add_option("--push-wait", options.pushWaitSeconds, "Seconds a push long-poll waits")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 600.0));

    // Registration has to come before the parse, and the function is still empty afterwards when
    // no administrative command was chosen.
    std::function<int()> adminCommand;
    AdminCommands::add(app, adminCommand);
    // A value here is the exit code to end with at once.
    if (auto finished = CommandLine::parse(app, argc, argv))
        return *finished;
    if (adminCommand)
        return adminCommand();

    // "--port 0" asks for free ports: the two not given follow it, so that two servers never collide.
    if (options.port == 0) {
        // With "--port 0 --tls-port 8443", HTTPS stays on 8443 and only the APN port becomes 0.
        if (tlsPort->count() == 0)
            options.tlsPort = 0;
        if (apnPort->count() == 0)
            options.apnPort = 0;
    }
    // Reached only when a server is to start; the first fault that add() refuses ends the program
    // with its reason.
    for (const auto& fault : faults) {
        std::string reason;
        if (!options.faults.add(fault, &reason))
            return CommandLine::usageError("--fault " + fault + ": " + reason);
    }
    // `options` is moved from here, so nothing may read it afterwards.
    return DevServer(std::move(options)).run();
}
