// veltrane: the handset client in a phone-sized window, or headless for scripted runs and pictures.
#include "App/Veltrane/ApplicationRoot.h"
#include "App/Veltrane/PushRegistration.h"

#include "Core/DataLoader.h"
#include "Core/SettingsStore.h"
#include "Kit/Application.h"
#include "Kit/Screen.h"
#include "Notifications/NotificationFeed.h"
#include "Platform/Clock.h"
#include "Platform/CommandLine.h"
#include "Platform/DesktopLocationProvider.h"
#include "Platform/HttpClient.h"
#include "Platform/LocationManager.h"
#include "Platform/MainScreen.h"
#include "Platform/PlistValue.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/RunLoop.h"
#include "Platform/Sandbox.h"
#include "Platform/UrlOpener.h"
#include "Render/HeadlessHost.h"
#include "Render/HostScript.h"
#include "Render/InstanceChannel.h"
#include "Render/LeakSuppressions.h"
#include "Render/RenderSetup.h"
#include "Render/ScriptRunner.h"
#include "Render/WindowHost.h"
#include "Shell/ApplicationShell.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

using namespace veltrane;

// The initial values are what a run without arguments gets. main binds the fields to the parser by
// reference, so parsing fills this object in place.
struct Options {
    std::string launchAddress;
    std::string home;
    bool headless = false;
    std::string scriptPath;
    bool virtualClock = false;
    std::string shots;
    std::string screen = "320x480";
    int scale = 2;
    bool gallery = false;
    bool flashDamage = false;
    bool noBrowser = false;
    bool skipIntroduction = false;
};

// Any text other than the two tested gives 320 × 480. The parser admits just three names, so a new
// size must be added both there and here; otherwise it would quietly become the smallest.
kit::Size screenSize(const std::string& text)
{
    if (text == "320x568")
        return { 320, 568 };
    if (text == "768x1024")
        return { 768, 1024 };
    return { 320, 480 };
}

// An empty result means the error has already been printed, so the caller needs only to choose the
// exit status. A script that parses to no commands is still a result.
std::optional<std::vector<render::ScriptCommand>> readScript(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    if (!input) {
        std::cerr << "error: cannot read the script " << path << " (" << std::strerror(errno) << ")\n";
        return std::nullopt;
    }
    std::ostringstream text;
    text << input.rdbuf();
    auto parsed = render::HostScript::parse(text.str());
    if (parsed.error) {
        std::cerr << "error: " << path << ": " << *parsed.error << "\n";
        return std::nullopt;
    }
    return parsed.commands;
}

// The order matters: the delegate and the push registrar must be in place before driveLaunch,
// because the delegate may ask for registration while it launches. The skipped introduction is
// likewise stored before the app starts.
void launchApplication(const Options& options)
{
    auto& app = kit::Application::shared();
    if (options.gallery)
        app.setDelegate(app::makeGalleryDelegate());
    else
        app.setDelegate(std::make_shared<ApplicationShell>());
    app::PushRegistration::install(app);
    // As if the person had paged through the introduction once (the settings keep it so).
    if (options.skipIntroduction && !options.gallery) {
        SettingsStore::shared().setValue(SettingsKey::WizardDone, PlistValue(true));
        SettingsStore::shared().save();
    }
    // The key is left out when there is no address, so a delegate can tell "none" by its absence
    // and need not test for an empty text.
    PlistDictionary launchOptions;
    if (!options.launchAddress.empty())
        launchOptions.set(kit::Application::launchOptionsURLKey, PlistValue(options.launchAddress));
    app.driveLaunch(launchOptions);
    app.driveBecomeActive();
}

// Turns the runner's optional error into an exit status: 1 with the script's path and the message,
// or 0.
int runScript(render::HostBase& host, const std::vector<render::ScriptCommand>& commands, const Options& options)
{
    render::ScriptRunner runner(host, options.shots);
    if (auto error = runner.run(commands)) {
        std::cerr << "error: " << options.scriptPath << ": " << *error << "\n";
        return 1;
    }
    return 0;
}

int runHeadless(const render::HostOptions& hostOptions, const std::vector<render::ScriptCommand>& commands,
    const Options& options, render::InstanceChannel& channel)
{
    render::HeadlessHost host(hostOptions);
    host.setInstanceChannel(&channel);
    // The handler holds a reference to the local host, so it is cleared before the host goes out
    // of scope. A push after that goes to the application directly and not to a destroyed host.
    app::PushRegistration::setArrivalHandler([&host](const PlistDictionary& payload) { host.pushArrived(payload); });
    int status = runScript(host, commands, options);
    app::PushRegistration::setArrivalHandler(nullptr);
    return status;
}

int runWindow(const render::HostOptions& hostOptions, const std::vector<render::ScriptCommand>& commands,
    const Options& options, render::InstanceChannel& channel)
{
    render::WindowHost host(hostOptions);
    std::string error;
    // A failed open returns before the channel and the push handler are attached, so there is
    // nothing to undo.
    if (!host.open(error)) {
        std::cerr << "error: cannot open a window (" << error << "); try --headless\n";
        return 1;
    }
    host.setInstanceChannel(&channel);
    app::PushRegistration::setArrivalHandler([&host](const PlistDictionary& payload) { host.pushArrived(payload); });
    // Dumps go to the --shots folder if one was given, otherwise to the sandbox's caches.
    host.setDumpDirectory(options.shots.empty() ? Sandbox::cachesDirectory() : std::filesystem::path(options.shots));
    // A script drives the window and ends the run; without one a person does.
    int status = 0;
    if (!options.scriptPath.empty())
        status = runScript(host, commands, options);
    else
        host.run();
    app::PushRegistration::setArrivalHandler(nullptr);
    return status;
}

} // namespace

// Settings that other parts read are put in place first, then the application is launched, then a
// host runs it, and at the end the background work is stopped. Failures in the checks before
// launch return early: 2 for a script that cannot be used, 1 for the home or shots folder.
int main(int argc, char** argv)
{
    Options options;
    CLI::App cli("Veltrane, the enterprise handset client", "veltrane");
    cli.add_option("address", options.launchAddress, "a launch address (zefa://HOST:PORT?code=CODE)");
    cli.add_option("--home", options.home, "the sandbox home folder")->check(CommandLine::folder());
    cli.add_flag("--headless", options.headless, "run without a window");
    cli.add_option("--script", options.scriptPath, "run the commands of FILE, then exit")->check(CLI::ExistingFile);
    cli.add_flag("--virtual-clock", options.virtualClock, "time moves only when the script waits");
    cli.add_option("--shots", options.shots, "folder for shot and dump files")->check(CommandLine::folder());
    cli.add_option("--screen", options.screen, "screen size in points")
        ->check(CLI::IsMember({ "320x480", "320x568", "768x1024" }));
    cli.add_option("--scale", options.scale, "pixels per point")->check(CLI::IsMember({ 1, 2 }));
    cli.add_flag("--gallery", options.gallery, "show the component gallery instead of the app");
    cli.add_flag("--flash-damage", options.flashDamage, "tint what each frame draws again (a debug aid)");
    cli.add_flag("--no-browser", options.noBrowser, "keep the addresses the app opens instead of opening them");
    cli.add_flag("--skip-introduction", options.skipIntroduction,
        "mark the first-run introduction as seen (the settings' WizardDone) before the app starts");
    cli.footer("A script (--script FILE) holds one command a line: see the man page or the README.");
    CommandLine::prepare(cli);
    if (auto finished = CommandLine::parse(cli, argc, argv))
        return *finished;

    // Replaced before launch, so that an address opened while the app starts is recorded as well.
    if (options.noBrowser)
        UrlOpener::setShared(std::make_shared<RecordingUrlOpener>());
    // The home comes first because the socket path is derived from it.
    Sandbox::setHome(options.home.empty() ? Sandbox::defaultHome() : std::filesystem::path(options.home));
    if (auto problem = Sandbox::prepareHome(Sandbox::home())) {
        std::cerr << "error: " << *problem << '\n';
        return 1;
    }
    // With an address, a running instance on the same home is tried first. If it takes the address
    // this process ends with 0, before the script is read; if not, the address becomes this run's
    // own launch address.
    auto socketPath = render::InstanceChannel::socketPathInHome(Sandbox::home());
    if (!options.launchAddress.empty() && render::InstanceChannel::handOver(socketPath, options.launchAddress)) {
        std::cout << "veltrane: address handed to the running instance\n";
        return 0;
    }
    std::vector<render::ScriptCommand> commands;
    if (!options.scriptPath.empty()) {
        auto script = readScript(options.scriptPath);
        if (!script)
            return 2;
        commands = std::move(*script);
    }
    if (!options.shots.empty()) {
        std::error_code failure;
        // An existing folder is not an error for create_directories, so a repeated run passes. The
        // extra is_directory test makes sure the path really ended up as a folder, and the message
        // covers the case where no error code was set.
        std::filesystem::create_directories(options.shots, failure);
        if (failure || !std::filesystem::is_directory(options.shots)) {
            std::cerr << "error: the shots folder " << options.shots << " cannot be made ("
                      << (failure ? failure.message() : "a file of that name is in the way")
                      << "): give another with --shots DIR\n";
            return 1;
        }
    }
    // A headless run shows nothing and nobody can act on it: only a script gives it a purpose.
    if (options.headless && options.scriptPath.empty())
        return CommandLine::usageError("--headless needs --script FILE (the commands to run)");

    // Both screen objects get the same size, and before launch: the gallery makes its window from
    // Screen::main().bounds() as it starts.
    kit::Size screen = screenSize(options.screen);
    kit::Screen::main().setSize(screen);
    kit::Screen::main().setScale(options.scale);
    MainScreen::setBoundsSize({ screen.width, screen.height });
    RunLoop::main().bindToCurrentThread();
    // The clock is swapped before launch so that timing from the app's start onwards follows the
    // script's waits.
    if (options.virtualClock)
        RunLoop::main().setClock(std::make_shared<VirtualClock>());
    render::RenderSetup::install();

    // Declared here, outside the host functions, so it outlives the host that is given a pointer
    // to it.
    render::InstanceChannel channel;
    channel.listen(socketPath);
    // The shell's location manager listens to the desktop's location service (and the script's fixes).
    auto location = std::make_shared<DesktopLocationProvider>();
    // The pointer is also kept in `location`, because main shuts the provider down itself at the
    // end.
    LocationManager::setSharedProvider(location);
    // The bells' count for the window title, kept current by the notice that makes every bell recount.
    auto unread = std::make_shared<int>(0);
    NotificationCenter::Token unreadWatch;
    if (!options.gallery)
        unreadWatch = NotificationFeed::observeChanges(
            [unread] { *unread = NotificationFeed::unreadCount(DataLoader::loader()); });
    launchApplication(options);
    // The observer runs only on a change, so the count is taken once after launch to start from
    // the right number.
    if (!options.gallery)
        *unread = NotificationFeed::unreadCount(DataLoader::loader());

    // The gallery has no shell to ask, so it reports itself as idle at all times.
    std::function<bool()> isBusy = [] { return false; };
    if (!options.gallery)
        isBusy = &ApplicationShell::isBusy;
    render::HostOptions hostOptions { screen, static_cast<double>(options.scale), options.virtualClock, isBusy,
        options.flashDamage, [unread] { return *unread; } };
    int status = options.headless ? runHeadless(hostOptions, commands, options, channel)
                                  : runWindow(hostOptions, commands, options, channel);
    // The push service and the location provider are stopped first, since they could still bring
    // in new work; then the loader and the HTTP client are waited for. The status from the host is
    // returned only after that.
    app::PushRegistration::shutdown();
    location->shutdown();
    // No worker may still run while the process tears down its statics.
    DataLoader::waitForSharedLoaderIdle();
    HttpClient::waitForAsyncIdle();
    return status;
}
