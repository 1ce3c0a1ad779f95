// Commands of the notification feed: the list with read marks, one notice, its survey page.
#include "Cli/CliContext.h"
#include "Cli/TaskWaiter.h"

#include "Core/DataLoader.h"
#include "Notifications/NotificationDetailModel.h"
#include "Notifications/NotificationFeed.h"
#include "Notifications/NotificationReadState.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/UrlOpener.h"

#include <iostream>
#include <memory>

namespace veltrane::cli {

namespace {

    // Start-up tasks of the shared loader (the traffic pass) may still run when a command is done;
    // the process waits for them so that none runs while it is being torn down.
    struct DrainQueueAtEnd {
        ~DrainQueueAtEnd() { DataLoader::loader().waitUntilIdle(); }
    };

    std::string textOf(const PlistValue& entry, const char* key)
    {
        const PlistValue* value = entry.get(key);
        return value ? value->text() : std::string();
    }

    int reportFailure(const Result& result)
    {
        if (const auto* error = result.error()) {
            std::cerr << "error: " << error->description << "\n";
            return ExitTaskError;
        }
        std::cerr << "no usable answer\n";
        return ExitNoAnswer;
    }

    enum class Report { Failures, Quietly };

    // Fetches the list into the loader (task type 3); 0 when a list arrived.
    int fetchList(Report report = Report::Failures)
    {
        auto waiter = TaskWaiter::make();
        DataLoader::loader().getNotificationList(waiter);
        if (!waiter->waitForFinish()) {
            if (report == Report::Failures)
                std::cerr << "error: the notification request did not end\n";
            return ExitTaskError;
        }
        if (waiter->result().isArray())
            return ExitSuccess;
        return report == Report::Failures ? reportFailure(waiter->result()) : ExitNoAnswer;
    }

    int showList(bool cached)
    {
        DrainQueueAtEnd drain;
        auto& loader = DataLoader::loader();
        if (!cached) {
            if (int failure = fetchList())
                return failure;
        } else if (!loader.notificationArray()) {
            // The loader takes up the list kept from the last one received when it is made.
            std::cerr << "no notification list kept yet\n";
            return ExitNoAnswer;
        }
        if (auto list = loader.notificationArray())
            for (const auto& entry : *list) {
                const PlistValue* id = entry.get("id");
                bool read = id && NotificationReadState::hasReadNotification(*id);
                std::cout << (read ? "read" : "unread") << "\t" << textOf(entry, "id") << "\t" << textOf(entry, "title")
                          << "\t" << textOf(entry, "origin") << "\t" << textOf(entry, "date") << "\n";
            }
        std::cout << "unread\t" << NotificationFeed::unreadCount(loader) << "\n";
        return ExitSuccess;
    }

    // The id as the list sends it (a number stays a number, so the read state matches the list);
    // the typed text when the list does not hold it. A failed list fetch is left to the detail
    // request, which meets the same failure and reports it once.
    PlistValue listIdFor(const std::string& typedId)
    {
        if (fetchList(Report::Quietly) == ExitSuccess)
            if (auto list = DataLoader::loader().notificationArray())
                for (const auto& entry : *list)
                    if (const PlistValue* id = entry.get("id"); id && id->text() == typedId)
                        return *id;
        return PlistValue(typedId);
    }

    // Loads one notice as its detail screen does (which marks it read, whatever the answer);
    // nothing when a detail dictionary arrived.
    std::optional<int> loadDetail(NotificationDetailModel& detail)
    {
        auto waiter = TaskWaiter::make();
        detail.load(waiter);
        if (!waiter->waitForFinish()) {
            std::cerr << "error: the notification request did not end\n";
            return ExitTaskError;
        }
        auto change = detail.taskFinished(waiter->result());
        if (change.outcome == NotificationDetailModel::Outcome::Failed) {
            std::cerr << "error: " << change.errorMessage << "\n";
            return ExitTaskError;
        }
        // The screen renders an unusable answer as a notice of empty fields; a command says so.
        if (!waiter->result().isDictionary()) {
            std::cerr << "no usable answer\n";
            return ExitNoAnswer;
        }
        return std::nullopt;
    }

    int openNotification(const std::string& typedId)
    {
        DrainQueueAtEnd drain;
        NotificationDetailModel detail(DataLoader::loader(), listIdFor(typedId));
        if (auto failure = loadDetail(detail))
            return *failure;
        auto item = detail.newsItem();
        std::cout << "title\t" << item.title.value_or("") << "\n"
                  << "origin\t" << item.source.value_or("") << "\n"
                  << "date\t" << item.pubDate.value_or("") << "\n";
        if (auto survey = detail.surveyUrl())
            std::cout << "survey\t" << *survey << "\n";
        std::cout << "body\n" << item.description.value_or("") << "\n";
        return ExitSuccess;
    }

    int openSurvey(const std::string& typedId, bool noBrowser)
    {
        DrainQueueAtEnd drain;
        if (noBrowser)
            UrlOpener::setShared(std::make_shared<RecordingUrlOpener>());
        NotificationDetailModel detail(DataLoader::loader(), listIdFor(typedId));
        if (auto failure = loadDetail(detail))
            return *failure;
        auto survey = detail.surveyUrl();
        if (!survey) {
            std::cerr << "the notice has no survey\n";
            return ExitNoAnswer;
        }
        if (!detail.openSurvey()) {
            std::cerr << "error: the survey page was not opened: " << *survey << "\n";
            return ExitTaskError;
        }
        std::cout << *survey << "\n";
        return ExitSuccess;
    }

} // namespace

void registerNotificationsCommands(CLI::App& app, CliContext& context)
{
    auto* notifications
        = app.add_subcommand("notifications", "fetch the notification list and print it with read marks");
    auto cached = std::make_shared<bool>(false);
    notifications->add_flag("--cached", *cached, "print the list kept from the last one received, without the server");
    notifications->callback([&context, notifications, cached] {
        if (notifications->get_subcommands().empty())
            context.exitCode = showList(*cached);
    });

    auto id = std::make_shared<std::string>();
    auto* open = notifications->add_subcommand("open", "mark a notice read and print its detail");
    open->add_option("ID", *id)->required();
    open->callback(context.run([id] { return openNotification(*id); }));

    auto noBrowser = std::make_shared<bool>(false);
    auto* survey = notifications->add_subcommand("survey", "open a notice's survey page");
    survey->add_option("ID", *id)->required();
    survey->add_flag("--no-browser", *noBrowser, "print the survey address without opening it");
    survey->callback(context.run([id, noBrowser] { return openSurvey(*id, *noBrowser); }));
}

} // namespace veltrane::cli
