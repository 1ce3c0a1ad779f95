/*
 * Gives the command line its data-editing and inspection commands. Parsing fills one shared
 * options object and only stores the chosen command in `run`; the work happens when the caller
 * invokes `run` after parsing. Each command then opens the store itself, does one job on it,
 * prints its result to standard output if it has one, and returns the process exit code.
 * Exceptions derived from std::exception are turned into an error line and exit code 1.
 */
#include "DevServer/AdminCommands.h"

#include "DevServer/DemoSeeder.h"
#include "DevServer/DevServer.h"
#include "DevServer/PushHub.h"
#include "DevServer/ServerStore.h"
#include "DevServer/ServiceRoutes.h"

#include <cstdio>
#include <iostream>
#include <memory>

namespace veltrane::devserver {

namespace {

    // One object serves every subcommand, and each reads just its own fields. The initial values
    // are the defaults for options left off the command line.
    struct AdminOptions {
        std::filesystem::path dataDirectory = DevServer::defaultDataDirectory();
        NewsEntry news;
        bool recommend = false;
        NotificationEntry notification;
        std::int64_t limit = 100;
        std::string path;
        bool asPlist = false;
        std::string code;
        // Used by add-code when --company is not given.
        std::string company = "维尔创演示公司";
    };

    // Creates the data folder if needed and lets the seeder run before a command sees the store,
    // so even the listing commands can write to a new folder.
    std::unique_ptr<ServerStore> openStore(const AdminOptions& options)
    {
        std::filesystem::create_directories(options.dataDirectory);
        auto store = std::make_unique<ServerStore>(options.dataDirectory);
        DemoSeeder::seedIfNeeded(*store);
        return store;
    }

    // Keeps an exception from ending the program abruptly: the message goes to standard error,
    // apart from the results on standard output, and the caller gets 1 in place of the body's own
    // code.
    int guarded(const std::function<int()>& body)
    {
        try {
            return body();
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "error: %s\n", failure.what());
            return 1;
        }
    }

    int addNews(AdminOptions& options)
    {
        auto store = openStore(options);
        // The entry holds this as text, so the command-line flag is translated: given becomes
        // "Yes", left off becomes "No".
        options.news.recommend = options.recommend ? "Yes" : "No";
        if (options.news.date.empty())
            options.news.date = ServerStore::nowText();
        // Without --body the summary becomes a single paragraph: "Hello" gives "<p>Hello</p>".
        if (options.news.bodyHtml.empty())
            options.news.bodyHtml = "<p>" + options.news.summary + "</p>";
        // The number returned by the store is printed alone on its line, so a script can read it.
        // The cast matches %lld whatever type std::int64_t is on the platform.
        std::printf("%lld\n", static_cast<long long>(store->addNews(options.news)));
        return 0;
    }

    int addNotification(AdminOptions& options)
    {
        auto store = openStore(options);
        if (options.notification.date.empty())
            options.notification.date = ServerStore::nowText();
        // Goes through PushHub and not straight to the store, because a notification must also be
        // queued for the devices.
        std::printf("%lld\n", static_cast<long long>(PushHub::addNotificationAndPush(*store, options.notification)));
        return 0;
    }

    int listRequests(AdminOptions& options)
    {
        auto store = openStore(options);
        auto entries = store->requests(options.limit, options.path);
        // The property list comes from the same function that ServiceRoutes offers for request
        // logs; the plain form below prints one line per request.
        if (options.asPlist) {
            std::cout << ServiceRoutes::requestLogValue(entries).toXml();
            return 0;
        }
        // The "?" is printed only when there is a query, so a line reads "/a?x=1 body=0
        // status=200" or "/a body=0 status=200". The padded listener and method keep short values
        // in columns.
        for (const auto& entry : entries)
            std::printf("%s %-5s %-4s %s%s%s body=%lld status=%d\n", entry.time.c_str(), entry.listener.c_str(),
                entry.method.c_str(), entry.path.c_str(), entry.query.empty() ? "" : "?", entry.query.c_str(),
                static_cast<long long>(entry.bodySize), entry.status);
        return 0;
    }

    int listCodes(AdminOptions& options)
    {
        auto store = openStore(options);
        for (const auto& code : store->activationCodes())
            std::printf("%s\n", code.c_str());
        return 0;
    }

    int addCode(AdminOptions& options)
    {
        auto store = openStore(options);
        store->addActivationCode(options.code, options.company);
        return 0;
    }

} // namespace

void AdminCommands::add(CLI::App& app, std::function<int()>& run)
{
    // Shared ownership is needed because the options are bound to fields of this object and
    // parsing happens after add has returned. The callbacks hold copies of the pointer, which
    // keeps the object alive along with the app.
    auto options = std::make_shared<AdminOptions>();
    auto* admin = app.add_subcommand("admin", "Change or inspect the dev server's data");
    admin->add_option("--data", options->dataDirectory,
        std::string("Data directory (default: ") + DevServer::defaultDataDirectoryText + ")");
    // Exactly one command must follow "admin"; none at all is a parse error.
    admin->require_subcommand(1);

    auto* news = admin->add_subcommand("add-news", "Add a news entry");
    news->add_option("--title", options->news.title)->required();
    news->add_option("--summary", options->news.summary);
    news->add_option("--body", options->news.bodyHtml, "HTML fragment");
    news->add_option("--publisher", options->news.publisher);
    news->add_option("--photo", options->news.photosPath, "Picture address or /pictures/NAME");
    news->add_option("--date", options->news.date);
    news->add_flag("--recommend", options->recommend, "Show it in the featured carousel");
    // The outer lambda runs during parsing and refers to the caller's `run`, which must still
    // exist then. The inner one copies the pointer, so the command can run later with its values
    // complete.
    news->callback([&run, options] { run = [options] { return guarded([&] { return addNews(*options); }); }; });

    auto* notice
        = admin->add_subcommand("add-notification", "Add a notification and push it to every registered device");
    notice->add_option("--title", options->notification.title)->required();
    notice->add_option("--body", options->notification.body);
    notice->add_option("--origin", options->notification.origin);
    notice->add_option("--date", options->notification.date);
    notice->add_option(
        "--survey", options->notification.surveyId, "Survey id, e.g. " + std::string(DemoSeeder::demoSurveyId));
    notice->callback(
        [&run, options] { run = [options] { return guarded([&] { return addNotification(*options); }); }; });

    auto* requests = admin->add_subcommand("list-requests", "Print the request log, oldest first");
    // Shows the initial value, 100, in the help text.
    requests->add_option("--limit", options->limit, "The newest N requests")->capture_default_str();
    requests->add_option("--path", options->path, "Only this path");
    requests->add_flag("--plist", options->asPlist, "Print as an XML property list");
    requests->callback(
        [&run, options] { run = [options] { return guarded([&] { return listRequests(*options); }); }; });

    auto* codes = admin->add_subcommand("list-codes", "Print the activation codes");
    codes->callback([&run, options] { run = [options] { return guarded([&] { return listCodes(*options); }); }; });

    auto* code = admin->add_subcommand("add-code", "Add an activation code");
    code->add_option("code", options->code)->required();
    code->add_option("--company", options->company);
    code->callback([&run, options] { run = [options] { return guarded([&] { return addCode(*options); }); }; });
}

} // namespace veltrane::devserver
