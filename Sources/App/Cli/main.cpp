#include "Cli/CliContext.h"

#include "Core/DataLoader.h"
#include "Platform/HttpClient.h"
#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Platform/Sandbox.h"

#include <iostream>

using namespace veltrane;
using namespace veltrane::cli;

int main(int argc, char** argv)
{
    RunLoop::main().bindToCurrentThread();
    Log::setConsoleLevelWarning();

    CLI::App app{"veltrane-cli: the Veltrane client's engine without a screen"};
    app.require_subcommand(1);
    std::string home;
    app.add_option("--home", home, "sandbox home folder (default: $VELTRANE_HOME or the XDG data folder)");
    app.parse_complete_callback([&] {
        if (!home.empty())
            Sandbox::setHome(home);
    });

    CliContext context;
    registerCoreCommands(app, context);
    registerEnrollmentCommands(app, context);
    registerNewsCommands(app, context);
    registerAppsCommands(app, context);
    registerNotificationsCommands(app, context);
    registerContactsCommands(app, context);
    registerTrafficCommands(app, context);
    registerApnCommands(app, context);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        int code = app.exit(error);
        return code == 0 ? ExitSuccess : ExitUsage;
    }
    // No worker may still run while the process tears down its statics.
    DataLoader::waitForSharedLoaderIdle();
    HttpClient::waitForAsyncIdle();
    return context.exitCode;
}
