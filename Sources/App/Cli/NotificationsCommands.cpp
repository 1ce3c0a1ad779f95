// Commands of the notification feed: the list with read marks, one notice, its survey page.
#include "Cli/CliContext.h"
#include "Cli/CliReport.h"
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

    int reportFailure(const Result& result)
    {
        if (const auto* error = result.error())
            return CliReport::error(error->description);
        return CliReport::noAnswer("the server sent no notification list (a property list of an array)");
    }

    enum class Report { Failures, Quietly };

    // Fetches the list into the loader (task type 3); 0 when a list arrived.
    int fetchList(Report report = Report::Failures)
    {
        auto waiter = TaskWaiter::make();
        DataLoader::loader().getNotificationList(waiter);
        if (!waiter->waitForFinish())
            return report == Report::Failures ? CliReport::error("the notification request did not end")
                                              : int(ExitTaskError);
        if (waiter->result().isArray())
            return ExitSuccess;
        return report == Report::Failures ? reportFailure(waiter->result()) : ExitNoAnswer;
    }

    // For scripts: each notice's id (as the list sends it), title, origin, date and read mark, and
    // the unread count.
    void printListPlist(DataLoader& loader)
    {
        PlistArray notices;
        if (auto list = loader.notificationArray())
            for (const auto& entry : *list) {
                const PlistValue* id = entry.get("id");
                bool read = id && NotificationReadState::hasReadNotification(*id);
                notices.push_back(
                    PlistDictionary { { "id", id ? *id : PlistValue("") }, { "title", entry.textAt("title") },
                        { "origin", entry.textAt("origin") }, { "date", entry.textAt("date") }, { "read", read } });
            }
        CliReport::printPlist(PlistValue(PlistDictionary {
            { "notifications", std::move(notices) }, { "unread", NotificationFeed::unreadCount(loader) } }));
    }

    int showList(bool cached, bool asPlist)
    {
        auto& loader = DataLoader::loader();
        if (!cached) {
            if (int failure = fetchList())
                return failure;
        } else if (!loader.notificationArray()) {
            // The loader takes up the list kept from the last one received when it is made.
            return CliReport::noAnswer("no notification list kept yet (a fetch of the list keeps it)");
        }
        if (asPlist) {
            printListPlist(loader);
            return ExitSuccess;
        }
        if (auto list = loader.notificationArray())
            for (const auto& entry : *list) {
                const PlistValue* id = entry.get("id");
                bool read = id && NotificationReadState::hasReadNotification(*id);
                std::cout << (read ? "read" : "unread") << "\t" << entry.textAt("id") << "\t" << entry.textAt("title")
                          << "\t" << entry.textAt("origin") << "\t" << entry.textAt("date") << "\n";
            }
        std::cout << "unread\t" << NotificationFeed::unreadCount(loader) << "\n";
        return ExitSuccess;
    }

    // A typed id looked up in the list: the id as the list sends it (a number stays a number, so the
    // read state matches the list), else the typed text. A failed list fetch is left to the detail
    // request, which meets the same failure and reports it once.
    struct ListedId {
        PlistValue id;
        std::string typed;
        enum class Listed { Yes, No, Unknown } listed = Listed::Unknown;

        // What an unusable detail answer leaves missing, as plainly as the list allows.
        std::string whatMissing() const
        {
            if (listed == Listed::No)
                return "no notice " + typed + " in the notification list, and the server sent no detail of it";
            return "the server sent no detail of notice " + typed;
        }
    };

    ListedId listIdFor(const std::string& typedId)
    {
        ListedId found { PlistValue(typedId), typedId };
        if (fetchList(Report::Quietly) != ExitSuccess)
            return found;
        found.listed = ListedId::Listed::No;
        if (auto list = DataLoader::loader().notificationArray())
            for (const auto& entry : *list)
                if (const PlistValue* id = entry.get("id"); id && id->text() == typedId)
                    return { *id, typedId, ListedId::Listed::Yes };
        return found;
    }

    // Loads one notice as its detail screen does (which marks it read, whatever the answer);
    // nothing when a detail dictionary arrived.
    std::optional<int> loadDetail(NotificationDetailModel& detail, const ListedId& notice)
    {
        auto waiter = TaskWaiter::make();
        detail.load(waiter);
        if (!waiter->waitForFinish())
            return CliReport::error("the notification request did not end");
        auto change = detail.taskFinished(waiter->result());
        if (change.outcome == NotificationDetailModel::Outcome::Failed)
            return CliReport::error(change.errorMessage);
        // The screen renders an unusable answer as a notice of empty fields; a command says so.
        if (!waiter->result().isDictionary())
            return CliReport::noAnswer(notice.whatMissing());
        return std::nullopt;
    }

    int openNotification(const std::string& typedId, bool asPlist)
    {
        auto notice = listIdFor(typedId);
        NotificationDetailModel detail(DataLoader::loader(), notice.id);
        if (auto failure = loadDetail(detail, notice))
            return *failure;
        auto item = detail.newsItem();
        if (asPlist) {
            PlistDictionary fields { { "title", item.title.value_or("") }, { "origin", item.source.value_or("") },
                { "date", item.pubDate.value_or("") }, { "body", item.description.value_or("") } };
            if (auto survey = detail.surveyUrl())
                fields.append("survey", *survey);
            CliReport::printPlist(PlistValue(std::move(fields)));
            return ExitSuccess;
        }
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
        if (noBrowser)
            UrlOpener::setShared(std::make_shared<RecordingUrlOpener>());
        auto notice = listIdFor(typedId);
        NotificationDetailModel detail(DataLoader::loader(), notice.id);
        if (auto failure = loadDetail(detail, notice))
            return *failure;
        auto survey = detail.surveyUrl();
        if (!survey)
            return CliReport::noAnswer("notice " + typedId + " has no survey");
        if (!detail.openSurvey())
            return CliReport::error("the survey page was not opened: " + *survey);
        std::cout << *survey << "\n";
        return ExitSuccess;
    }

} // namespace

void registerNotificationsCommands(CLI::App& app, CliContext& context)
{
    auto* notifications
        = app.add_subcommand("notifications", "fetch the notification list and print it with read marks");
    auto cached = std::make_shared<bool>(false);
    auto listPlist = std::make_shared<bool>(false);
    notifications->add_flag("--cached", *cached, "print the list kept from the last one received, without the server");
    CliReport::addPlistFlag(notifications, *listPlist);
    notifications->callback([&context, notifications, cached, listPlist] {
        if (notifications->get_subcommands().empty())
            context.exitCode = showList(*cached, *listPlist);
    });

    auto id = std::make_shared<std::string>();
    auto* open = notifications->add_subcommand("open", "mark a notice read and print its detail");
    auto detailPlist = std::make_shared<bool>(false);
    open->add_option("ID", *id)->required();
    CliReport::addPlistFlag(open, *detailPlist);
    open->callback(context.run([id, detailPlist] { return openNotification(*id, *detailPlist); }));

    auto noBrowser = std::make_shared<bool>(false);
    auto* survey = notifications->add_subcommand("survey", "open a notice's survey page");
    survey->add_option("ID", *id)->required();
    survey->add_flag("--no-browser", *noBrowser, "print the survey address without opening it");
    survey->callback(context.run([id, noBrowser] { return openSurvey(*id, *noBrowser); }));
}

} // namespace veltrane::cli
