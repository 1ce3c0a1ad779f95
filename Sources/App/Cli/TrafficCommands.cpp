// Commands of the traffic monitor: one accounting pass, and the ledger as the traffic screen shows it.
#include "Cli/CliContext.h"
#include "Cli/CliReport.h"
#include "Cli/TaskWaiter.h"

#include "Core/DataLoader.h"
#include "Platform/FileInterfaceCounters.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Traffic/DataPlan.h"
#include "Traffic/FlowDataDetector.h"
#include "Traffic/FlowDataRows.h"

#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>

namespace veltrane::cli {

namespace {

    // Filled by CLI11 during parsing and read by runPass(). An empty string or an empty optional
    // means the option was not given, so the system's own source stays in use.
    struct PassOptions {
        std::string countersFile;
        std::string date;
        std::optional<std::int64_t> bootSeconds;
        bool plist = false;
    };

    // Noon of a local date "YYYY-MM-DD", so that the month never depends on the time zone.
    std::optional<std::time_t> localNoon(const std::string& date)
    {
        int year = 0, month = 0, day = 0;
        char rest = 0;
        // A result of exactly 3 means three numbers and nothing after them: "2024-05-01" gives 3,
        // "2024-05" gives 2, and "2024-05-01x" gives 4 because %c takes the x. The year test turns
        // away short years such as "24-05-01".
        if (std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3 || month < 1 || month > 12
            || day < 1 || day > 31 || year < 1000)
            return std::nullopt;
        std::tm local {};
        // std::tm counts years from 1900 and months from 0, so "2024-05-01" becomes 124, 4 and 1.
        // The -1 in tm_isdst lets mktime work out whether summer time applies on that date.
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

    // For scripts: each month with its four counters in bytes, newest first as in the ledger.
    void printLedgerPlist(const std::vector<MonthFlowData>& records)
    {
        PlistArray months;
        for (const auto& record : records)
            months.push_back(PlistDictionary { { "month", record.key() }, { "wifiReceived", record.wifiReceived() },
                { "wifiSent", record.wifiSent() }, { "WWANReceived", record.WWANReceived() },
                { "WWANSent", record.WWANSent() } });
        CliReport::printPlist(PlistValue(std::move(months)));
    }

    // For spreadsheets: a header, then one row per month with its four counters in bytes.
    void printLedgerCsv(const std::vector<MonthFlowData>& records)
    {
        // The column order here must match the order of the fields in the loop below. An empty
        // ledger still prints this header.
        std::cout << "month,wifiReceived,wifiSent,WWANReceived,WWANSent\n";
        for (const auto& record : records)
            std::cout << record.key() << "," << record.wifiReceived() << "," << record.wifiSent() << ","
                      << record.WWANReceived() << "," << record.WWANSent() << "\n";
    }

    enum class LedgerForm { Text, Plist, Csv };

    void printLedger(const std::vector<MonthFlowData>& records, LedgerForm form = LedgerForm::Text)
    {
        if (form == LedgerForm::Plist)
            return printLedgerPlist(records);
        if (form == LedgerForm::Csv)
            return printLedgerCsv(records);
        // Puts a blank line between months, with none before the first or after the last.
        bool first = true;
        for (const auto& record : records) {
            if (!first)
                std::cout << "\n";
            first = false;
            std::cout << record.key() << "\n";
            // Each row of the table pairs a title with a pointer to a MonthFlowData getter, called
            // here on the record. Which counters appear, and in what order, is therefore decided
            // by flowDataRows and not by this loop.
            for (const auto& row : flowDataRows)
                std::cout << "  " << row.title << "\t" << FlowDataDetector::bytesToAvaiUnit((record.*row.value)())
                          << "\n";
        }
    }

    int runPass(const PassOptions& options)
    {
        // Starts from the system's sources and replaces only those named by an option. Bad options
        // return before setSharedEnvironment(), so a usage error leaves the shared environment as
        // it was and runs no pass.
        auto environment = FlowDataDetector::Environment::system();
        if (!options.countersFile.empty()) {
            auto staged = std::make_shared<FileInterfaceCounters>(options.countersFile);
            // Reads the file once up front, so that an unusable one ends as bad usage (2) before
            // any accounting starts.
            if (!staged->interfaceCounters()) {
                std::cerr << "error: not a counters file (lines of \"name sent received\"): " << options.countersFile
                          << "\n";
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
            // Fixes the clock: each call during the pass gets the same noon. The time is copied
            // into the lambda because the environment outlives this block.
            environment.now = [time = *noon] { return time; };
        }
        // Tests for presence and not for a value, so a given boot time of 0 is still used.
        if (options.bootSeconds)
            environment.bootSeconds = [seconds = *options.bootSeconds] { return seconds; };
        // Has to come before the pass is started below, which is meant to count with these
        // sources.
        FlowDataDetector::setSharedEnvironment(std::move(environment));

        // Only a pass that wrote the ledger posts the notification with user information.
        bool ledgerWritten = false;
        // Both observers are added before the pass starts, as a notification posted earlier would
        // go unheard. This one writes to a local by reference, so it must not be called after
        // runPass() has returned.
        auto observation = NotificationCenter::defaultCenter().addObserver(
            FlowDataDetector::detectFlowDataNotification, [&](const Notification& notification) {
                if (notification.userInfo)
                    ledgerWritten = true;
            });

        // The data plan's alert of this pass, as the app would show it.
        // A property list on stdout stays one document: the alert then goes to stderr.
        std::ostream& alertStream = options.plist ? std::cerr : std::cout;
        auto planAlert = NotificationCenter::defaultCenter().addObserver(
            FlowDataDetector::planAlertNotification, [&alertStream](const Notification& notification) {
                const PlistValue* threshold = notification.userInfo->find(FlowDataDetector::planAlertThresholdKey);
                const PlistValue* used = notification.userInfo->find(FlowDataDetector::planAlertUsedKey);
                const PlistValue* limit = notification.userInfo->find(FlowDataDetector::planAlertLimitKey);
                // An alert that lacks any of the three values prints nothing and leaves the exit
                // code alone.
                if (threshold && used && limit)
                    alertStream << "alert: "
                                << DataPlan::alertMessage(static_cast<int>(threshold->integer().asSigned()),
                                       used->integer().bits, limit->integer().bits)
                                << "\n";
            });

        // A private loader, so that exactly this one pass runs, through the task queue as in the app.
        DataLoader loader(DataLoader::Startup::Quiet);
        auto waiter = TaskWaiter::make();
        loader.detectAndPostFlowData(waiter);
        if (!waiter->waitForFinish())
            return CliReport::error("the traffic pass did not end");
        auto& detector = FlowDataDetector::detector();
        // The year summary's post completes on the main loop; the pass is done when it has.
        RunLoop::main().runUntil([&] { return detector.postsInFlight() == 0; }, 300);

        if (!ledgerWritten) {
            std::cerr << "error: the traffic ledger could not be written: " << FlowDataDetector::ledgerPath().string()
                      << "\n";
            return ExitTaskError;
        }
        // Prints the records the detector holds after the pass, whereas "traffic show" reads the
        // ledger file.
        printLedger(*detector.recordArray(), options.plist ? LedgerForm::Plist : LedgerForm::Text);
        return ExitSuccess;
    }

    // The plan and this month's cellular use against it.
    int showPlan()
    {
        auto limit = DataPlan::limit();
        // Having no plan is a normal state, so it prints a line and exits with 0.
        if (!limit) {
            std::cout << "no data plan\n";
            return ExitSuccess;
        }
        std::cout << "plan\t" << DataPlan::amountText(*limit) << "\n";
        auto records = FlowDataDetector::readLedgerFile();
        auto month = FlowDataDetector::monthText(std::time(nullptr));
        // The ledger is newest first, so only its front record can be the current month. If the
        // newest record is from April and it is now May, the "used" line is left out instead of
        // showing April's use as this month's.
        if (!records.empty() && records.front().key() == month)
            std::cout << "used\t" << DataPlan::amountText(DataPlan::cellularUse(records.front())) << " ("
                      << DataPlan::percentUsed(records.front()) << "%)\n";
        return ExitSuccess;
    }

    void registerPlanCommands(CLI::App& traffic, CliContext& context)
    {
        auto* plan = traffic.add_subcommand("plan", "the monthly cellular data plan: show, set AMOUNT, clear");
        // Allows zero or one subcommand, so that bare "plan" is accepted and "set" cannot be
        // combined with "clear".
        plan->require_subcommand(0, 1);
        // Bare "plan" shows it; a subcommand's own exit code must stand.
        plan->callback([plan, &context] {
            if (plan->get_subcommands().empty())
                context.exitCode = showPlan();
        });

        auto amount = std::make_shared<std::string>();
        auto* set = plan->add_subcommand("set", "set the monthly limit, e.g. 2GB, 500MB (binary units)");
        set->add_option("AMOUNT", *amount, "the limit: a number with B, KB, MB, GB or TB")->required();
        set->callback(context.run([amount] {
            // Text that cannot be parsed ends as bad usage (2) before setLimit(), so the present
            // plan stays. A failed save is a task error (1).
            auto bytes = DataPlan::parseAmount(*amount);
            if (!bytes) {
                std::cerr << "error: not an amount (like 2GB or 500MB): " << *amount << "\n";
                // The casts give all the returns the type int, as showPlan() has; a lambda without
                // a declared return type may not mix types.
                return static_cast<int>(ExitUsage);
            }
            if (!DataPlan::setLimit(*bytes)) {
                std::cerr << "error: the settings could not be saved\n";
                return static_cast<int>(ExitTaskError);
            }
            return showPlan();
        }));
        plan->add_subcommand("show", "print the plan and this month's cellular use")->callback(context.run([] {
            return showPlan();
        }));
        plan->add_subcommand("clear", "remove the plan")->callback(context.run([] {
            // An empty optional stands for no limit. After the save showPlan() reads the limit
            // back, so what is printed is the stored state.
            if (!DataPlan::setLimit(std::nullopt)) {
                std::cerr << "error: the settings could not be saved\n";
                return static_cast<int>(ExitTaskError);
            }
            return showPlan();
        }));
    }

} // namespace

void registerTrafficCommands(CLI::App& app, CliContext& context)
{
    auto* traffic = app.add_subcommand("traffic", "the monthly traffic ledger");
    // Unlike "plan", bare "traffic" has nothing to print and is refused as bad usage.
    traffic->require_subcommand(1);

    // The options added below write into this object during parsing, after this function has
    // returned; the callback's copy of the pointer keeps it alive.
    auto options = std::make_shared<PassOptions>();
    auto* pass = traffic->add_subcommand("pass", "run one accounting pass, post the year summary, print the ledger");
    pass->add_option("--counters", options->countersFile, "staged counters: a file of \"name sent received\" lines");
    // Taken as plain text here; its form is checked by localNoon() once the pass runs.
    pass->add_option("--date", options->date, "the local date of the pass (YYYY-MM-DD) instead of today");
    pass->add_option(
        "--boot-time", options->bootSeconds, "the kernel's start time (seconds since 1970) instead of /proc/stat");
    CliReport::addPlistFlag(pass, options->plist);
    pass->callback(context.run([options] { return runPass(*options); }));

    struct ShowOptions {
        bool plist = false;
        bool csv = false;
    };
    auto showOptions = std::make_shared<ShowOptions>();
    auto* show = traffic->add_subcommand("show", "print the ledger without a pass");
    auto* plistFlag = CliReport::addPlistFlag(show, showOptions->plist);
    // Excluding --plist keeps stdout to a single format. The option pointer is used for this, so
    // the --plist flag has to be added first.
    show->add_flag(
            "--csv", showOptions->csv, "comma-separated values: one row per month, one column per counter, in bytes")
        ->excludes(plistFlag);
    show->callback(context.run([showOptions] {
        // At most one of the two flags can be set, so the order of the tests does not matter; with
        // neither, the form is Text.
        auto form = showOptions->csv ? LedgerForm::Csv : showOptions->plist ? LedgerForm::Plist : LedgerForm::Text;
        // Only reads the file and starts no loader or task. With no records, Text prints nothing,
        // Csv the header alone and Plist an empty array.
        printLedger(FlowDataDetector::readLedgerFile(), form);
        return ExitSuccess;
    }));

    registerPlanCommands(*traffic, context);
}

} // namespace veltrane::cli
