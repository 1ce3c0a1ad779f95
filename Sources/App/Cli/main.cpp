#include "Cli/CliContext.h"

#include "Core/DataLoader.h"
#include "Core/TaskHelper.h"
#include "Engines/InstallEngines.h"
#include "Platform/HttpClient.h"
#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Platform/Sandbox.h"

#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>

using namespace veltrane;
using namespace veltrane::cli;

namespace {

// The first word that should name a command but names none, with the commands before it ("settings
// frobnicate"), if any: CLI11 alone would only say that a command is required.
std::optional<std::string> unknownCommand(CLI::App& app, int argc, char** argv)
{
    CLI::App* current = &app;
    std::string path;
    for (int index = 1; index < argc; ++index) {
        std::string word = argv[index];
        if (word == "--home") {
            ++index;
            continue;
        }
        if (word.rfind("-", 0) == 0)
            return std::nullopt; // --help and the like: CLI11 answers them
        CLI::App* named = nullptr;
        for (CLI::App* command : current->get_subcommands([](CLI::App*) { return true; }))
            if (command->check_name(word))
                named = command;
        if (!named)
            return current->get_require_subcommand_min() > 0 ? std::optional(path + word) : std::nullopt;
        current = named;
        path += word + " ";
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    RunLoop::main().bindToCurrentThread();
    Log::setConsoleLevelWarning();

    CLI::App app { "veltrane-cli: the Veltrane client's engine without a screen" };
    app.require_subcommand(1);
    app.footer("Listings print as tab-separated text; --plist prints them as one XML property list.\n"
               "Exit codes: 0 success; 1 the task failed (\"error: <description>\"); 2 bad usage (\"error: ...\");\n"
               "3 the answer was unusable or absent (\"error: no usable answer: <what is missing>\").");
    // Usage errors follow the same contract as every other failure: one line that starts "error: ".
    app.failure_message([](const CLI::App* command, const CLI::Error& error) {
        return "error: " + CLI::FailureMessage::simple(command, error);
    });
    std::string home;
    app.add_option("--home", home, "sandbox home folder (default: $VELTRANE_HOME or the XDG data folder)");
    app.parse_complete_callback([&] {
        if (!home.empty())
            Sandbox::setHome(home);
        if (auto problem = Sandbox::prepareHome(Sandbox::home())) {
            std::cerr << "error: " << *problem << '\n';
            throw CLI::RuntimeError(ExitTaskError);
        }
    });

    // Scripts and tests that stage a stalled server shorten the server exchanges' time-out.
    if (const char* seconds = std::getenv("VELTRANE_REQUEST_TIMEOUT")) {
        char* end = nullptr;
        double value = std::strtod(seconds, &end);
        if (end != seconds && *end == '\0' && value > 0 && value <= 3600)
            TaskHelper::setRequestTimeoutSeconds(value);
    }

    installEngines();
    CliContext context;
    registerCoreCommands(app, context);
    registerEnrollmentCommands(app, context);
    registerNewsCommands(app, context);
    registerAppsCommands(app, context);
    registerNotificationsCommands(app, context);
    registerContactsCommands(app, context);
    registerDirectoryCommands(app, context);
    registerTrafficCommands(app, context);
    registerApnCommands(app, context);
    registerCompletionCommand(app, context);

    // `--home` goes anywhere on the line and shows in every command's help.
    std::function<void(CLI::App&)> offerHome = [&](CLI::App& command) {
        for (CLI::App* subcommand : command.get_subcommands([](CLI::App*) { return true; })) {
            subcommand->add_option(
                "--home", home, "sandbox home folder (default: $VELTRANE_HOME or the XDG data folder)");
            offerHome(*subcommand);
        }
    };
    offerHome(app);

    if (auto unknown = unknownCommand(app, argc, argv)) {
        std::cerr << "error: unknown command \"" << *unknown << "\" (veltrane-cli --help lists the commands)\n";
        return ExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        int code = app.exit(error);
        if (code == ExitSuccess || code == ExitTaskError)
            return code;
        return ExitUsage;
    }
    // No worker may still run while the process tears down its statics.
    DataLoader::waitForSharedLoaderIdle();
    HttpClient::waitForAsyncIdle();
    return context.exitCode;
}
