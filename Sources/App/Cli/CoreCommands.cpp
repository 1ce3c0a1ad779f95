// Commands of the core: launch addresses, the settings store, endpoint addresses, raw fetches.
#include "Cli/CliContext.h"
#include "Cli/CliReport.h"
#include "Cli/TaskWaiter.h"

#include "Core/AppDelegate.h"
#include "Core/DataLoader.h"
#include "Core/SettingsStore.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/RunLoop.h"
#include "Platform/UrlOpener.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <cmath>
#include <ctime>
#include <iostream>
#include <memory>

namespace veltrane::cli {

namespace {

    // Starts the handling of a launch address and, when that leaves a configuration download under
    // way, runs the main loop until the download reports its end. The exit status comes from the
    // hook set below: usage for an address the delegate turns down, a task error when the result
    // carries one, success otherwise.
    int openAddress(const std::string& url)
    {
        auto delegate = AppDelegate::shared();
        std::optional<Result> outcome;
        // The assignment below replaces whatever hook is there, so a copy is kept and called from
        // the new one. Without it the join completion that the enrollment commands install on the
        // same shared delegate would no longer hear of the download.
        auto previousFinish = delegate->hooks().configurationTaskFinished;
        delegate->hooks().configurationTaskFinished = [&outcome, previousFinish](const Result& result) {
            // The earlier hook goes first, so its messages are out before outcome is filled and
            // the wait below can end.
            if (previousFinish)
                previousFinish(result);
            outcome = result;
        };
        // The hook is already in place at this point, so a result that arrives while the address
        // is still being handled is recorded too.
        if (!delegate->handleOpenURL(url, AppDelegate::AddressSource::User))
            return CliReport::usage("not a zefa:// launch address: " + url);
        auto& loader = DataLoader::loader();
        // With no configuration task held by the loader there is nothing to wait for. The command
        // then shows the stored server address, with an empty second column when the store has
        // none.
        if (!loader.holdsTaskOfType(TaskTypeConfigFiles)) {
            std::cout << "ServerUrl\t" << SettingsStore::shared().string(SettingsKey::ServerUrl).value_or("") << "\n";
            return ExitSuccess;
        }
        // The predicate looks only at whether the hook has run, so a failed download ends the wait
        // just as a successful one does.
        RunLoop::main().runUntil([&] { return outcome.has_value(); }, 300);
        // Still empty means the loop came back without the hook having run, which is reported
        // apart from a download that ended with an error.
        if (!outcome)
            return CliReport::error("the configuration download did not end");
        // The join's completion has already said why, as the screen would.
        if (outcome->error())
            return ExitTaskError;
        std::cout << "configuration files downloaded\n";
        return ExitSuccess;
    }

    // A store whose file could not be read is not shown as an empty one: what the file held is still
    // on disk (and moved aside at the next save).
    bool refuseUnreadableSettings()
    {
        // The commands dump and get ask this before they read and stop with ExitNoAnswer on true.
        // The message is printed here, so callers only return the status.
        auto& store = SettingsStore::shared();
        if (!store.isUnreadable())
            return false;
        CliReport::noAnswer("the settings file cannot be read: " + store.path().string());
        return true;
    }

    // A date as ISO 8601 in UTC, with milliseconds when it has a fraction of a second.
    std::string isoDate(PlistDate date)
    {
        // Rounding down, not toward zero, keeps the fraction at or above 0 for dates before 1970:
        // -0.25 gives whole -1 and 750 milliseconds, shown as 1969-12-31T23:59:59.750Z.
        double whole = std::floor(date.secondsSince1970);
        auto milliseconds = static_cast<int>(std::lround((date.secondsSince1970 - whole) * 1000));
        // Rounding can reach a full second: 1.9996 leaves 0.9996, which becomes 1000. The carry
        // turns that into second 2 with no fraction; otherwise the text would end in a four-digit
        // ".1000".
        if (milliseconds == 1000) {
            whole += 1;
            milliseconds = 0;
        }
        auto seconds = static_cast<std::time_t>(whole);
        std::tm utc {};
        ::gmtime_r(&seconds, &utc);
        // The tm structure counts years from 1900 and months from 0, hence the two additions.
        std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", utc.tm_year + 1900, utc.tm_mon + 1,
            utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        if (milliseconds)
            text += fmt::format(".{:03}", milliseconds);
        return text + "Z";
    }

    // Encodes on one line without breaks. The length is cast to int because EVP_EncodeBlock takes
    // one.
    std::string base64(const PlistData& bytes)
    {
        // Every started group of 3 bytes becomes 4 characters, and EVP_EncodeBlock also writes a
        // terminating NUL, which needs the extra place. For 5 bytes: 4 * (7 / 3) + 1 = 9.
        std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
        int length = EVP_EncodeBlock(
            reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
        // The returned length leaves out the NUL, so this cuts it off: 9 places become 8
        // characters, and empty data becomes an empty string.
        text.resize(static_cast<std::size_t>(length));
        return text;
    }

    // One value as `settings get` prints it: containers as a property list, the rest as one line.
    std::string shownValue(const PlistValue& value)
    {
        // Containers are settled first and returned exactly as toXml gives them. The other
        // branches add their own newline, so the caller prints the result unchanged.
        if (value.isArray() || value.isDictionary())
            return value.toXml();
        if (value.isDate())
            return isoDate(value.date()) + "\n";
        if (value.isData())
            return base64(value.data()) + "\n";
        return value.text() + "\n";
    }

    // Shared ending of set and unset: writes the store after their change and turns the outcome
    // into the exit status, naming the file when the save fails.
    int saveSettings()
    {
        auto& store = SettingsStore::shared();
        if (store.save())
            return ExitSuccess;
        return CliReport::error("the settings could not be saved: " + store.path().string());
    }

    // CLI11 fills the option variables while parsing, after this function has returned. They
    // therefore live in shared pointers, which the callbacks capture to keep them alive.
    void registerSettings(CLI::App& app, CliContext& context)
    {
        auto* settings = app.add_subcommand("settings", "read and change the settings store");
        settings->require_subcommand(1);
        settings->add_subcommand("dump", "print the whole store as a property list")->callback(context.run([] {
            if (refuseUnreadableSettings())
                return ExitNoAnswer;
            std::cout << PlistValue(SettingsStore::shared().snapshot()).toXml();
            return ExitSuccess;
        }));
        // One string serves as KEY for get, set and unset. That works because
        // require_subcommand(1) admits exactly one of them per run.
        auto key = std::make_shared<std::string>();
        auto value = std::make_shared<std::string>();
        auto* get = settings->add_subcommand("get", "print one value");
        get->add_option("KEY", *key)->required();
        get->callback(context.run([key]() -> int {
            if (refuseUnreadableSettings())
                return ExitNoAnswer;
            auto stored = SettingsStore::shared().value(*key);
            // A missing key is an error with its own status, whereas a stored empty text is a
            // value and prints as an empty line.
            if (!stored)
                return CliReport::noAnswer("the settings hold no value for " + *key);
            std::cout << shownValue(*stored);
            return ExitSuccess;
        }));
        auto asBoolean = std::make_shared<bool>(false);
        auto* set = settings->add_subcommand("set", "set a text value and save");
        set->add_option("KEY", *key)->required();
        set->add_option("VALUE", *value)->required();
        set->add_flag("--bool", *asBoolean, "store VALUE (true or false) as a boolean");
        set->callback(context.run([key, value, asBoolean]() -> int {
            // Checked before the store is touched, so a wrong word such as "True" or "1" changes
            // nothing. Without --bool the same words are accepted and stored as text.
            if (*asBoolean && *value != "true" && *value != "false")
                return CliReport::usage("a boolean is true or false, not " + *value);
            SettingsStore::shared().setValue(*key, *asBoolean ? PlistValue(*value == "true") : PlistValue(*value));
            return saveSettings();
        }));
        auto* unset = settings->add_subcommand("unset", "remove a key and save");
        unset->add_option("KEY", *key)->required();
        unset->callback(context.run([key]() -> int {
            // Passing no value is how a key is removed. Whether the key existed is not asked, and
            // the store is saved either way.
            SettingsStore::shared().setValue(*key, std::nullopt);
            return saveSettings();
        }));
    }

    // Arguments for the endpoint builders. The defaults let the command run with no options at
    // all; port alone starts out empty.
    struct UrlOptions {
        int start = 0;
        int count = 20;
        std::string id = "ID";
        std::string survey = "SURVEY";
        std::string version = "VERSION";
        std::string host = "HOST";
        std::string port;
        std::string code = "CODE";
        bool plist = false;
    };

    // The lambda decides between collecting and printing, so the builder calls are written once
    // for both forms. An address that cannot be built keeps its entry with an empty value instead
    // of dropping out.
    void printUrls(const UrlOptions& options, bool asPlist)
    {
        // Each builder's name and its address (empty when it builds none, e.g. without a server).
        PlistDictionary addresses;
        auto line = [&](const char* name, const std::optional<std::string>& address) {
            if (asPlist)
                addresses.append(name, PlistValue(address.value_or("")));
            else
                std::cout << name << "\t" << address.value_or("") << "\n";
        };
        // The names are plain literals and part of the output, so renaming a builder does not
        // change them; keep each one in step with the call beside it.
        line("getCompanyConfigUrl", DataLoader::getCompanyConfigUrl());
        line("getOTAFileUrl", DataLoader::getOTAFileUrl());
        line("getEnrollOTAUrl", DataLoader::getEnrollOTAUrl(options.host, options.port, options.code));
        line("getDeviceInfoPostUrl", DataLoader::getDeviceInfoPostUrl());
        line("getNewsListUrl", DataLoader::getNewsListUrl(options.start, options.count));
        line("getNewsDetailUrl", DataLoader::getNewsDetailUrl(options.id));
        line("getNotificationListUrl", DataLoader::getNotificationListUrl());
        line("getNotificationDetailUrl", DataLoader::getNotificationDetailUrl(options.id));
        line("getAppListUrl", DataLoader::getAppListUrl());
        line("getSurveyUrl", DataLoader::getSurveyUrl(options.survey));
        line("getFlowDataPostUrl", DataLoader::getFlowDataPostUrl());
        line("getContactsVersionsUrl", DataLoader::getContactsVersionsUrl());
        line("getContactLatestVersionInfoUrl", DataLoader::getContactLatestVersionInfoUrl());
        line("getContactsDetailsUrl", DataLoader::getContactsDetailsUrl(options.version));
        line("getContactsChangeIdUrl", DataLoader::getContactsChangeIdUrl());
        // The dictionary is moved away here, so a further call of line has to stand above this. In
        // text form everything has been printed already.
        if (asPlist)
            CliReport::printPlist(PlistValue(std::move(addresses)));
    }

    // CLI11 keeps references to the fields of the shared structure, and the callback holds the
    // pointer that keeps them valid until the command runs.
    void registerUrls(CLI::App& app, CliContext& context)
    {
        auto options = std::make_shared<UrlOptions>();
        auto* urls = app.add_subcommand("urls", "print the address every endpoint builder gives");
        urls->add_option("--start", options->start, "news page start");
        urls->add_option("--count", options->count, "news page size");
        urls->add_option("--id", options->id, "news or notification id");
        urls->add_option("--survey", options->survey, "survey id");
        urls->add_option("--version", options->version, "backup version");
        urls->add_option("--host", options->host, "enrollment host");
        urls->add_option("--port", options->port, "enrollment port");
        urls->add_option("--code", options->code, "enrollment code");
        CliReport::addPlistFlag(urls, options->plist);
        urls->callback(context.run([options] {
            printUrls(*options, options->plist);
            return ExitSuccess;
        }));
    }

    // Runs one loader request to its end: the request receives the loader and a fresh waiter, the
    // waiter blocks until the task finishes, and printResult turns its result into output and exit
    // status. The text in whatMissing is handed on to printResult.
    int runFetch(const std::function<void(DataLoader&, const std::shared_ptr<TaskWaiter>&)>& request,
        const std::string& whatMissing = "the server's answer held no property list of an array or a dictionary")
    {
        auto waiter = TaskWaiter::make();
        request(DataLoader::loader(), waiter);
        // The result is read only after the waiter confirms the end; a request that never ends is
        // reported instead.
        if (!waiter->waitForFinish())
            return CliReport::error("the request did not end");
        return printResult(waiter->result(), whatMissing);
    }

    void registerFetch(CLI::App& app, CliContext& context)
    {
        auto* fetch = app.add_subcommand("fetch", "run one server fetch and print the result as a property list");
        fetch->require_subcommand(1);
        // The values given here are overwritten in every run of news, since both of its arguments
        // are required. The id below is shared by news-detail and notification, of which only one
        // can run.
        auto start = std::make_shared<int>(0);
        auto count = std::make_shared<int>(20);
        auto id = std::make_shared<std::string>();

        auto* news = fetch->add_subcommand("news", "a page of news");
        // The checks run during parsing, so a bad number stops the command before any request:
        // START may be 0, COUNT may not.
        news->add_option("START", *start, "index of the first entry, from 0")
            ->required()
            ->check(CommandLine::wholeNumberFrom(0));
        news->add_option("COUNT", *count, "how many entries, at least 1")
            ->required()
            ->check(CommandLine::wholeNumberFrom(1));
        news->callback(context.run([start, count] {
            // Capturing by reference is enough, because runFetch calls the request before it
            // returns.
            return runFetch(
                [&](DataLoader& loader, const auto& waiter) { loader.getNewsList(waiter, *start, *count); });
        }));
        auto* newsDetail = fetch->add_subcommand("news-detail", "one news entry");
        newsDetail->add_option("ID", *id)->required();
        // The id travels as a text value, so "007" keeps its zeros.
        newsDetail->callback(context.run([id] {
            return runFetch(
                [&](DataLoader& loader, const auto& waiter) { loader.getNewsDetail(waiter, PlistValue(*id)); },
                "the server sent no news entry " + *id);
        }));
        fetch->add_subcommand("notifications", "the notification list")->callback(context.run([] {
            return runFetch([](DataLoader& loader, const auto& waiter) { loader.getNotificationList(waiter); });
        }));
        auto* notification = fetch->add_subcommand("notification", "one notification");
        notification->add_option("ID", *id)->required();
        notification->callback(context.run([id] {
            return runFetch(
                [&](DataLoader& loader, const auto& waiter) { loader.getNotificationDetails(waiter, PlistValue(*id)); },
                "the server sent no notice " + *id);
        }));
        fetch->add_subcommand("apps", "the application catalogue")->callback(context.run([] {
            return runFetch([](DataLoader& loader, const auto& waiter) { loader.getAppList(waiter); });
        }));
    }

} // namespace

// Adds the command open here and leaves the other groups to their own functions. Nothing runs yet;
// the work happens in the callbacks once the command line is parsed.
void registerCoreCommands(CLI::App& app, CliContext& context)
{
    auto url = std::make_shared<std::string>();
    auto noBrowser = std::make_shared<bool>(false);
    auto* open = app.add_subcommand("open", "handle a zefa:// launch address, as the app does");
    open->add_option("URL", *url)->required();
    open->add_flag("--no-browser", *noBrowser, "print the enrollment address without opening it");
    open->callback(context.run([url, noBrowser] {
        // The opener has to be swapped before the address is handled, since handling it can lead
        // to an enrollment address being opened.
        if (*noBrowser)
            UrlOpener::setShared(std::make_shared<RecordingUrlOpener>());
        return openAddress(*url);
    }));
    registerSettings(app, context);
    registerUrls(app, context);
    registerFetch(app, context);
}

} // namespace veltrane::cli
