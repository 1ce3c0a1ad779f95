// veltrane-cli apn ...: the APN switch's lists, forms, switches and quick installation without a screen.
#include "Cli/CliContext.h"
#include "Cli/CliReport.h"

#include "APNSwitch/ApnFormInput.h"
#include "APNSwitch/ApnStore.h"
#include "APNSwitch/ProfilePublisher.h"
#include "APNSwitch/ProfileSchema.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/RunLoop.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <map>
#include <memory>

namespace veltrane::cli {

namespace {

    // Set by the signal handler and polled by serve()'s loop, hence atomic.
    std::atomic<bool> serveInterrupted = false;

    // Anything but "internet" counts as the intranet list; addKindArgument() has already limited
    // the word to the two names.
    ApnListKind listKind(const std::string& name)
    {
        return name == "internet" ? ApnListKind::Internet : ApnListKind::Intranet;
    }

    void addKindArgument(CLI::App* command, std::string& kind)
    {
        command->add_option("KIND", kind, "internet (公网) or intranet (专网)")
            ->required()
            ->check(CLI::IsMember({ "internet", "intranet" }));
    }

    // Prints the message on stderr and yields exit code 1, so a command body can end with `return
    // fail(...)`.
    int fail(const std::string& message)
    {
        return CliReport::error(message);
    }

    // The password is never shown, in text or property list.
    void printRecords(const std::vector<ApnInfo>& records)
    {
        for (auto& record : records)
            std::cout << (record.isActive() ? "YES" : "NO") << '\t' << record.apnDesc << '\t' << record.apn << '\t'
                      << record.user << '\t' << record.ip << '\t' << record.port << '\n';
    }

    // `apn list`: the columns named above the rows; an empty list prints nothing on stdout.
    void printListing(const std::vector<ApnInfo>& records, bool asPlist)
    {
        if (asPlist) {
            PlistArray rows;
            for (auto& record : records)
                rows.push_back(PlistDictionary { { "active", record.isActive() }, { "description", record.apnDesc },
                    { "apn", record.apn }, { "user", record.user }, { "proxy", record.ip }, { "port", record.port } });
            // Unlike the text form, an empty list still goes out here, as an empty array.
            CliReport::printPlist(PlistValue(std::move(rows)));
            return;
        }
        if (records.empty())
            return;
        std::cout << "ACTIVE\tDESCRIPTION\tAPN\tUSER\tPROXY\tPORT\n";
        printRecords(records);
    }

    // The list as its screen loads it: the public list restores the built-in records first.
    std::vector<ApnInfo> loadList(const ApnStore& store, ApnListKind kind)
    {
        if (kind == ApnListKind::Internet)
            store.ensureBuiltInRecords();
        return store.readApnInfoForTable(kind);
    }

    // The form's fields as typed on the command line: only options that were given count as typed.
    struct FormOptions {
        // The parser writes straight into these strings and `options` points at them, so the
        // object must stay in place from addTo() until the command has run.
        std::string desc, apn, user, pwd, ip, port;
        // Each parser option is paired with its form row and the string that receives its value.
        std::vector<std::pair<CLI::Option*, std::pair<int, std::string*>>> options;

        void addTo(CLI::App* command)
        {
            auto add = [&](const char* name, int row, std::string& value, const char* help) {
                options.push_back({ command->add_option(name, value, help), { row, &value } });
            };
            add("--desc", ApnFormInput::RowDesc, desc, "description (描述)");
            add("--apn", ApnFormInput::RowApn, apn, "access point name");
            add("--user", ApnFormInput::RowUser, user, "user name");
            add("--pwd", ApnFormInput::RowPwd, pwd, "password");
            add("--ip", ApnFormInput::RowIp, ip, "proxy server host");
            add("--port", ApnFormInput::RowPort, port, "proxy server port (digits only, as the form's number pad)");
            // An empty result accepts the text and any other is the error shown: "8080" passes,
            // "80a" is refused, and an empty port passes too.
            options.back().first->check([](const std::string& text) {
                return text.find_first_not_of("0123456789") == std::string::npos ? std::string()
                                                                                 : std::string("digits only");
            });
        }
        // Copies the given options over the form's rows and leaves the others alone. Being given
        // is judged by the option's count, not by its text, so `--user ""` clears the user while
        // leaving `--user` out keeps what the map held.
        void overlay(std::map<int, std::string>& tempValues) const
        {
            for (auto& [option, field] : options)
                if (option->count() > 0)
                    tempValues[field.first] = *field.second;
        }
    };

    // Keeps the loopback server up until the profile is fetched, for `seconds` at most or until
    // Ctrl-C, then stops it. A publication that found no port is the task's failure.
    int serve(double seconds, const std::string& address)
    {
        // Callers pass the published address on unchecked; an empty one ends the command with exit
        // code 1 before any handler is installed.
        if (address.empty())
            return fail("no loopback port could be bound to publish the profile (see the log)");
        // The handler goes in before the address is printed: whoever reads the address may interrupt at once.
        serveInterrupted = false;
        struct sigaction action { };
        // The handler does no more than store a flag, since little else may be done safely inside
        // a signal handler.
        action.sa_handler = [](int) { serveInterrupted = true; };
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        // std::endl flushes, so a script reading through a pipe gets the address before the wait
        // begins.
        std::cout << address << std::endl;
        // With `--serve 0` the wait is skipped and the servers are stopped right after the address
        // is printed.
        if (seconds > 0) {
            // Goes to stderr so that stdout carries nothing after the address.
            std::cerr << "serving for " << seconds << " s (Ctrl-C stops)\n";
            // A signal does not wake the loop; a short timer does.
            auto wake = RunLoop::main().scheduleRepeating(0.1, [] {});
            // The wait ends on whichever comes first: a signal, the publisher no longer serving,
            // or the time running out. All three lead to the same stop below and to exit code 0.
            RunLoop::main().runUntil(
                [] { return serveInterrupted.load() || !ProfilePublisher::shared().isServing(); }, seconds);
        }
        ProfilePublisher::shared().stopAllServers();
        return int(ExitSuccess);
    }

    // Swaps the shared opener for the recording one. It has to run before the store publishes a
    // profile, which is why the callers do it first.
    void useBrowser(bool noBrowser)
    {
        if (noBrowser)
            UrlOpener::setShared(std::make_shared<RecordingUrlOpener>());
    }

} // namespace

// Builds the `apn` command tree. Nothing is carried out here: the parser fills the variables below
// and then runs the callback of the chosen subcommand, which leaves its exit code in the context.
void registerApnCommands(CLI::App& app, CliContext& context)
{
    auto* apn = app.add_subcommand("apn", "the APN switch (Dravix): lists, forms, switches, profiles");
    // Exactly one subcommand must be given, so a bare `apn` is a usage error.
    apn->require_subcommand(1);

    // Static because the parser writes to them and the callbacks read them after this function has
    // returned. Several subcommands share the same variables, which works because one subcommand
    // runs per call.
    static std::string kind, apnName, oldApn;
    // The starting value doubles as the default for `activate` and `quick` when `--serve` is left
    // out.
    static double serveSeconds = 120;
    static bool noBrowser = false;
    static bool listPlist = false;
    // add, edit, delete and deactivate print the records they leave; --plist as apn list's.
    static bool recordsPlist = false;
    // In text form the rows come without the column names that `apn list` prints above them.
    auto printResulting = [](const std::vector<ApnInfo>& records) {
        if (recordsPlist)
            printListing(records, true);
        else
            printRecords(records);
    };
    static FormOptions addForm, editForm;

    auto* list = apn->add_subcommand("list", "the records of a list: status, description, APN, user, proxy, port");
    addKindArgument(list, kind);
    CliReport::addPlistFlag(list, listPlist);
    list->callback(context.run([] {
        ApnStore store;
        printListing(loadList(store, listKind(kind)), listPlist);
        return int(ExitSuccess);
    }));

    auto* add = apn->add_subcommand("add", "save a new record, as the new-APN form does");
    addKindArgument(add, kind);
    addForm.addTo(add);
    CliReport::addPlistFlag(add, recordsPlist);
    add->callback(context.run([printResulting] {
        // Starts empty, as a blank form does, so the validator sees just the options that were
        // typed.
        std::map<int, std::string> tempValues;
        addForm.overlay(tempValues);
        auto outcome = ApnFormInput::validated(tempValues, ApnFormInput::Form::NewApn);
        // The outcome holds either the message for the user or the finished record, so the record
        // may be taken out only after this test.
        if (auto* message = std::get_if<std::string>(&outcome))
            return fail(*message);
        ApnStore store;
        auto record = std::get<ApnInfo>(outcome);
        if (!store.saveNewRecord(listKind(kind), record))
            return fail("the record or its profile could not be written");
        // Shows the new record alone, not the whole list.
        printResulting({ record });
        return int(ExitSuccess);
    }));

    auto* edit = apn->add_subcommand("edit", "change a record, as the edit form does (it comes back switched off)");
    addKindArgument(edit, kind);
    edit->add_option("OLD_APN", oldApn, "the record's APN before the edit")->required();
    editForm.addTo(edit);
    CliReport::addPlistFlag(edit, recordsPlist);
    edit->callback(context.run([printResulting] {
        ApnStore store;
        // Read through loadList(), so a built-in record of the public list can be found even if it
        // had to be restored first.
        auto records = loadList(store, listKind(kind));
        // The match is exact, and the first record with that APN is taken.
        auto found = std::find_if(records.begin(), records.end(), [](auto& record) { return record.apn == oldApn; });
        if (found == records.end())
            return fail("no record \"" + oldApn + "\" in that list");
        // The form shows the record's values (a port of "0" as empty) and keeps each shown text.
        std::map<int, std::string> tempValues = { { ApnFormInput::RowDesc, found->apnDesc },
            { ApnFormInput::RowApn, found->apn }, { ApnFormInput::RowUser, found->user },
            { ApnFormInput::RowPwd, found->pwd }, { ApnFormInput::RowIp, found->ip },
            { ApnFormInput::RowPort, found->port == "0" ? "" : found->port } };
        // Laid over the record's own values, so the order matters: with just `--user bob` given,
        // the other five rows keep what the record had.
        editForm.overlay(tempValues);
        // Goes through the form's own validation, with the record found above handed in as well.
        auto outcome = ApnFormInput::validated(tempValues, ApnFormInput::Form::EditApn, *found);
        if (auto* message = std::get_if<std::string>(&outcome))
            return fail(*message);
        auto record = std::get<ApnInfo>(outcome);
        // The old APN is passed separately because `--apn` may have changed the one in the record,
        // and the store needs to know which entry is being replaced.
        if (!store.saveEditedRecord(listKind(kind), oldApn, record))
            return fail("the record or its profile could not be written");
        printResulting({ record });
        return int(ExitSuccess);
    }));

    auto* remove = apn->add_subcommand("delete", "delete a record and its profile");
    addKindArgument(remove, kind);
    remove->add_option("APN", apnName, "the record's APN")->required();
    CliReport::addPlistFlag(remove, recordsPlist);
    remove->callback(context.run([printResulting] {
        // Checked by name before the store is opened, so it holds for either KIND.
        if (ApnStore::isBuiltInApn(apnName))
            return fail("the built-in APN \"" + apnName + "\" cannot be deleted");
        ApnStore store;
        auto records = store.readApnInfoForTable(listKind(kind));
        // Looked up first so that an unknown APN gives an error instead of a listing that looks
        // like success.
        if (std::none_of(records.begin(), records.end(), [](auto& record) { return record.apn == apnName; }))
            return fail("no record \"" + apnName + "\" in that list");
        // Prints the records the store returns after the deletion.
        printResulting(store.deleteRecord(listKind(kind), apnName));
        return int(ExitSuccess);
    }));

    // Builds both `activate` and `deactivate`; `on` selects the options they take and what follows
    // the switch.
    auto switchCommand = [&](const char* name, const char* help, bool on) {
        auto* command = apn->add_subcommand(name, help);
        addKindArgument(command, kind);
        command->add_option("APN", apnName, "the record's APN")->required();
        // Switching on publishes a profile and so takes the serving options. Switching off has
        // nothing to serve and takes `--plist` instead, so `activate` prints its records as plain
        // rows.
        if (on) {
            command->add_option("--serve", serveSeconds, "seconds to keep serving the profile (default 120)")
                ->check(CommandLine::numberFrom(0));
            command->add_flag("--no-browser", noBrowser, "print the address without opening a browser");
        } else {
            CliReport::addPlistFlag(command, recordsPlist);
        }
        // `on` and the printer are captured by value because the callback runs after both have
        // gone out of scope.
        command->callback(context.run([on, printResulting] {
            useBrowser(noBrowser);
            // Set before the store call below, which does the publishing.
            ProfilePublisher::shared().setServingSeconds(serveSeconds);
            ApnStore store;
            auto result = store.openInternetFile(listKind(kind), apnName, on);
            if (result.outcome == ApnStore::SwitchOutcome::NoSuchRecord)
                return fail("请检查您填写的apn");
            if (result.outcome == ApnStore::SwitchOutcome::ProfileMissing)
                return fail(std::string(missingProfileMessage(listKind(kind))));
            // The records come first on stdout; when switching on, serve() then adds the address
            // as the last line.
            printResulting(result.records);
            // The switch has already been made at this point, so a publication without a port
            // gives exit code 1 although the records were printed.
            if (on)
                return serve(serveSeconds, result.publishedAddress);
            return int(ExitSuccess);
        }));
    };
    switchCommand("activate", "switch a record on: mark it active, remember it and publish its profile", true);
    switchCommand("deactivate", "switch a record off", false);

    auto* current = apn->add_subcommand("current", "the APN setting now in force");
    current->callback(context.run([] {
        // As the system information screen shows it: a missing or empty file means no setting yet.
        auto text = ApnStore().currentSetting();
        std::cout << (text && !text->empty() ? *text : std::string("暂无APN配置")) << '\n';
        return int(ExitSuccess);
    }));

    // Takes no APN: the store picks the list's active record itself.
    auto* quick
        = apn->add_subcommand("quick", "re-install the active record of a list, as the home screen's buttons do");
    addKindArgument(quick, kind);
    quick->add_option("--serve", serveSeconds, "seconds to keep serving the profile (default 120)")
        ->check(CommandLine::numberFrom(0));
    quick->add_flag("--no-browser", noBrowser, "print the address without opening a browser");
    quick->callback(context.run([] {
        useBrowser(noBrowser);
        // Must precede quickInstall(), which publishes the profile.
        ProfilePublisher::shared().setServingSeconds(serveSeconds);
        ApnStore store;
        auto result = store.quickInstall(listKind(kind));
        // The result of fail() is dropped here so that the list can follow: the message goes to
        // stderr, the rows to stdout, and the exit code is returned by hand below.
        if (result.outcome == ApnStore::QuickOutcome::NoActiveRecord) {
            // The home screen opens the APN settings on that list instead.
            fail("no active APN in " + std::string(listLabel(listKind(kind))) + "; its list:");
            printListing(loadList(store, listKind(kind)), false);
            return int(ExitTaskError);
        }
        // There is an active record but its profile is gone, so there is nothing to serve.
        if (result.outcome == ApnStore::QuickOutcome::ProfileMissing)
            return fail("当前apn已被删除");
        return serve(serveSeconds, result.publishedAddress);
    }));

    static bool checkProfile = false;
    auto* profile = apn->add_subcommand("profile", "print a record's configuration profile");
    profile->add_option("APN", apnName, "the record's APN")->required();
    profile->add_flag("--check", checkProfile,
        "instead of the profile, print each way it departs from the profiles' schema (exit 1 if any)");
    profile->callback(context.run([] {
        ApnStore store;
        // Tested first so that a missing profile is reported as an error rather than printed as
        // empty text.
        if (!store.profileExists(apnName))
            return fail("no profile for \"" + apnName + "\"");
        std::string text = store.readFile(ProfileGenerator::profileFileName(apnName));
        if (!checkProfile) {
            // Written as stored, with no newline added, so the output can be redirected into a
            // file.
            std::cout << text;
            return int(ExitSuccess);
        }
        auto schema = ProfileSchema::load();
        // Without a schema nothing can be judged, so this counts as a failure and not as a profile
        // that conforms.
        if (!schema)
            return fail("the profiles' schema is missing: " + ProfileSchema::defaultPath().string());
        auto problems = schema->problemsInText(text);
        // One problem per line on stdout; the closing verdict goes to stderr, which keeps the
        // lines easy to count or filter.
        for (const auto& problem : problems)
            std::cout << problem << "\n";
        if (!problems.empty())
            return fail("the profile of \"" + apnName + "\" does not conform to the schema");
        std::cout << "the profile of \"" << apnName << "\" conforms to the schema\n";
        return int(ExitSuccess);
    }));
}

} // namespace veltrane::cli
