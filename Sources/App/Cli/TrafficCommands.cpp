// Commands of the traffic monitor: one accounting pass, and the ledger as the traffic screen shows it.
#include "Cli/CliContext.h"
#include "Cli/TaskWaiter.h"

#include "Core/DataLoader.h"
#include "Platform/FileInterfaceCounters.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Traffic/FlowDataDetector.h"
#include "Traffic/FlowDataRows.h"

#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>

namespace veltrane::cli {

namespace {

struct PassOptions {
    std::string countersFile;
    std::string date;
    std::optional<std::int64_t> bootSeconds;
};

// Noon of a local date "YYYY-MM-DD", so that the month never depends on the time zone.
std::optional<std::time_t> localNoon(const std::string& date)
{
    int year = 0, month = 0, day = 0;
    char rest = 0;
    if (std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3 || month < 1 || month > 12
        || day < 1 || day > 31 || year < 1000)
        return std::nullopt;
    std::tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    std::time_t time = std::mktime(&local);
    if (time == static_cast<std::time_t>(-1))
        return std::nullopt;
    return time;
}

void printLedger(const std::vector<MonthFlowData>& records)
{
    bool first = true;
    for (const auto& record : records) {
        if (!first)
            std::cout << "\n";
        first = false;
        std::cout << record.key() << "\n";
        for (const auto& row : flowDataRows)
            std::cout << "  " << row.title << "\t" << FlowDataDetector::bytesToAvaiUnit((record.*row.value)()) << "\n";
    }
}

int runPass(const PassOptions& options)
{
    auto environment = FlowDataDetector::Environment::system();
    if (!options.countersFile.empty()) {
        auto staged = std::make_shared<FileInterfaceCounters>(options.countersFile);
        if (!staged->interfaceCounters()) {
            std::cerr << "error: not a counters file (lines of \"name sent received\"): " << options.countersFile << "\n";
            return ExitUsage;
        }
        environment.counters = std::move(staged);
    }
    if (!options.date.empty()) {
        auto noon = localNoon(options.date);
        if (!noon) {
            std::cerr << "error: not a date (YYYY-MM-DD): " << options.date << "\n";
            return ExitUsage;
        }
        environment.now = [time = *noon] { return time; };
    }
    if (options.bootSeconds)
        environment.bootSeconds = [seconds = *options.bootSeconds] { return seconds; };
    FlowDataDetector::setSharedEnvironment(std::move(environment));

    // Only a pass that wrote the ledger posts the notification with user information.
    bool ledgerWritten = false;
    auto observation = NotificationCenter::defaultCenter().addObserver(
        FlowDataDetector::detectFlowDataNotification, [&](const Notification& notification) {
            if (notification.userInfo)
                ledgerWritten = true;
        });

    // A private loader, so that exactly this one pass runs, through the task queue as in the app.
    DataLoader loader(DataLoader::Startup::Quiet);
    auto waiter = TaskWaiter::make();
    loader.detectAndPostFlowData(waiter);
    if (!waiter->waitForFinish())
        return ExitTaskError;
    auto& detector = FlowDataDetector::detector();
    // The year summary's post completes on the main loop; the pass is done when it has.
    RunLoop::main().runUntil([&] { return detector.postsInFlight() == 0; }, 300);

    if (!ledgerWritten) {
        std::cerr << "error: the traffic ledger could not be written: " << FlowDataDetector::ledgerPath().string() << "\n";
        return ExitTaskError;
    }
    printLedger(*detector.recordArray());
    return ExitSuccess;
}

} // namespace

void registerTrafficCommands(CLI::App& app, CliContext& context)
{
    FlowDataDetector::installTaskWork();

    auto* traffic = app.add_subcommand("traffic", "the monthly traffic ledger");
    traffic->require_subcommand(1);

    auto options = std::make_shared<PassOptions>();
    auto* pass = traffic->add_subcommand("pass", "run one accounting pass, post the year summary, print the ledger");
    pass->add_option("--counters", options->countersFile, "staged counters: a file of \"name sent received\" lines");
    pass->add_option("--date", options->date, "the local date of the pass (YYYY-MM-DD) instead of today");
    pass->add_option("--boot-time", options->bootSeconds, "the kernel's start time (seconds since 1970) instead of /proc/stat");
    pass->callback(context.run([options] { return runPass(*options); }));

    traffic->add_subcommand("show", "print the ledger without a pass")->callback(context.run([] {
        printLedger(FlowDataDetector::readLedgerFile());
        return ExitSuccess;
    }));
}

} // namespace veltrane::cli
