#include "Cli/CliContext.h"

#include "Core/DataLoader.h"
#include "Core/TaskHelper.h"
#include "Engines/InstallEngines.h"
#include "Platform/CommandLine.h"
#include "Platform/HttpClient.h"
#include "Platform/RunLoop.h"
#include "Platform/Sandbox.h"

#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>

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
    // Only `traffic pass` runs a traffic pass.
    DataLoader::setSharedStartup(DataLoader::Startup::Quiet);

    CLI::App app { "veltrane-cli: the Veltrane client's engine without a screen" };
    app.require_subcommand(1);
    CommandLine::prepare(app);
    std::string home;
    const std::string homeHelp = "sandbox home folder (default: $VELTRANE_HOME or the XDG data folder)";
    app.add_option("--home", home, homeHelp)->check(CommandLine::folder());
    // A command runs only in a home that can hold what it saves.
    app.parse_complete_callback([&] {
        if (!home.empty())
            Sandbox::setHome(home);
        if (auto problem = Sandbox::prepareHome(Sandbox::home()))
            throw std::runtime_error(*problem);
        if (auto reason = Sandbox::whyUnwritable())
            throw std::runtime_error(*reason + ": give another with --home DIR or VELTRANE_HOME");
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
            subcommand->add_option("--home", home, homeHelp)->check(CommandLine::folder());
            offerHome(*subcommand);
        }
    };
    offerHome(app);
    // Set last, so that only the top-level help carries it.
    app.footer("Listings print as tab-separated text; --plist prints them as one XML property list.\n"
               "Exit codes: 0 success; 1 the task failed (\"error: <description>\"); 2 bad usage (\"error: ...\");\n"
               "3 the answer was unusable or absent (\"error: no usable answer: <what is missing>\").");

    if (auto unknown = unknownCommand(app, argc, argv))
        return CommandLine::usageError("unknown command \"" + *unknown + "\" (veltrane-cli --help lists the commands)");
    try {
        if (auto finished = CommandLine::parse(app, argc, argv))
            return *finished;
    } catch (const std::runtime_error& refusal) {
        std::cerr << "error: " << refusal.what() << "\n";
        return ExitTaskError;
    }
    // No worker may still run while the process tears down its statics.
    DataLoader::waitForSharedLoaderIdle();
    HttpClient::waitForAsyncIdle();
    return context.exitCode;
}
