// Commands of the news feed: the list, page by page, and one entry's detail.
#include "Cli/CliContext.h"
#include "Cli/CliReport.h"
#include "Cli/TaskWaiter.h"

#include "Core/DataLoader.h"
#include "Core/FeedCache.h"
#include "News/NewsFeedModel.h"
#include "News/NewsReaderModel.h"
#include "Platform/RunLoop.h"

#include <iostream>
#include <memory>

namespace veltrane::cli {

namespace {

    // Hears the feed's pages in place of the list screen.
    class FeedListener final : public NewsFeedModel::Listener {
    public:
        void newsFeedStarted(bool) override { }
        void newsFeedFinished(const NewsFeedChange& change) override { _change = change; }

        // Runs the main loop until the page asked for has been merged.
        std::optional<NewsFeedChange> waitForPage()
        {
            // Drops the previous page's change, so the wait below can end only on a new one. Call
            // this right after each request: a change delivered before this line is discarded, and
            // the wait would then run to its limit.
            _change.reset();
            // The limit of 300 seconds keeps a silent server from holding the command forever.
            // When it runs out _change is still empty, which failureOf() reports as a request that
            // did not end.
            RunLoop::main().runUntil([this] { return _change.has_value(); }, 300);
            return _change;
        }

    private:
        std::optional<NewsFeedChange> _change;
    };

    // For scripts: the entries as the server sent them, and whether paging may go on.
    int printFeed(const NewsFeedModel& feed, bool asPlist)
    {
        const auto& items = feed.items();
        if (asPlist) {
            CliReport::printPlist(
                PlistValue(PlistDictionary { { "entries", items }, { "moreAvailable", feed.moreAvailable() } }));
            return ExitSuccess;
        }
        for (std::size_t index = 0; index < items.size(); ++index) {
            const auto& entry = items[index];
            std::cout << index << "\t" << entry.textAt("id") << "\t" << entry.textAt("title") << "\t"
                      << entry.textAt("summary") << (NewsFeedModel::isFocusEntry(entry) ? "\t*" : "") << "\n";
        }
        std::cout << items.size() << " entries; " << (feed.moreAvailable() ? "more pages may follow" : "no more pages")
                  << "\n";
        return ExitSuccess;
    }

    // One page: an error ends the command (1); an unusable first page is "no usable answer" (3).
    std::optional<int> failureOf(const std::optional<NewsFeedChange>& change, bool firstPage)
    {
        // The order matters: errorMessage can be read only once a change is known to exist, and an
        // error is reported ahead of a missing answer. An unanswered later page is let through,
        // leaving moreAvailable() to decide whether paging goes on.
        if (!change)
            return CliReport::error("the news request did not end");
        if (change->errorMessage)
            return CliReport::error(*change->errorMessage);
        if (firstPage && !change->answered)
            return CliReport::noAnswer("the server sent no news list (a property list of an array)");
        return std::nullopt;
    }

    int showNews(bool allPages, bool asPlist)
    {
        auto listener = std::make_shared<FeedListener>();
        NewsFeedModel feed(DataLoader::loader());
        feed.setListener(listener);
        feed.refresh();
        if (auto failure = failureOf(listener->waitForPage(), true))
            return *failure;
        // Asks for one page at a time and waits for it before testing moreAvailable() again. A
        // later page that fails ends the command before printFeed(), so the entries already
        // fetched are not printed.
        while (allPages && feed.moreAvailable()) {
            feed.loadMore();
            if (auto failure = failureOf(listener->waitForPage(), false))
                return *failure;
        }
        return printFeed(feed, asPlist);
    }

    // The first page the last refresh brought, without asking the server.
    int showCachedNews(bool asPlist)
    {
        auto cached = FeedCache::news().read();
        if (!cached)
            return CliReport::noAnswer("no news kept yet (a refresh keeps the first page)");
        NewsFeedModel feed(DataLoader::loader());
        // Fills the model from the kept page instead of calling refresh(), so printFeed() serves
        // both cases and no listener or wait is needed.
        feed.restoreFirstPage(cached->array());
        return printFeed(feed, asPlist);
    }

    int showNewsDetail(const std::string& newsId, bool asPlist)
    {
        auto waiter = TaskWaiter::make();
        NewsReaderModel reader(DataLoader::loader(), PlistValue(newsId));
        reader.load(waiter);
        if (!waiter->waitForFinish())
            return CliReport::error("the news request did not end");
        // The waiter holds only the raw result; the reader has to take it in here before the
        // outcome and the fields can be read.
        auto change = reader.taskFinished(waiter->result());
        if (change.outcome == NewsReaderModel::Outcome::Failed)
            return CliReport::error(change.errorMessage);
        if (change.outcome == NewsReaderModel::Outcome::Ignored)
            return CliReport::noAnswer("the server sent no news entry " + newsId);
        if (asPlist) {
            // Relies on Failed and Ignored having returned above: newsItem() is dereferenced
            // without a test of its own.
            CliReport::printPlist(PlistValue(*reader.newsItem()));
            return ExitSuccess;
        }
        // The body goes last, on lines of its own, so a script can take what follows the "bodys"
        // line as its text even when it spans several lines.
        std::cout << "title\t" << reader.title() << "\n"
                  << "publisher\t" << reader.publisher() << "\n"
                  << "date\t" << reader.date() << "\n"
                  << "photosPath\t" << reader.photosPath() << "\n"
                  << "bodys\n"
                  << reader.bodys() << "\n";
        return ExitSuccess;
    }

} // namespace

void registerNewsCommands(CLI::App& app, CliContext& context)
{
    // CLI11 keeps references to these values and writes them while parsing, after this function
    // has returned. The shared pointers captured by the callback keep them alive until then.
    auto allPages = std::make_shared<bool>(false);
    auto cached = std::make_shared<bool>(false);
    auto asPlist = std::make_shared<bool>(false);
    auto* news = app.add_subcommand("news", "refresh the news list and print it");
    CliReport::addPlistFlag(news, *asPlist);
    news->add_flag("--all", *allPages, "fetch next pages until paging ends");
    // The --all flag must be added before this one, because excludes() looks it up by name. Giving
    // both is a usage error.
    news->add_flag("--cached", *cached, "print the first page kept from the last refresh, without the server")
        ->excludes("--all");
    // "news show ID" sets the exit code in its own callback, which runs first; the list is
    // printed only for "news" alone.
    news->callback([&context, allPages, cached, asPlist, news] {
        if (news->get_subcommands().empty())
            context.exitCode = *cached ? showCachedNews(*asPlist) : showNews(*allPages, *asPlist);
    });

    auto newsId = std::make_shared<std::string>();
    auto* show = news->add_subcommand("show", "print one entry's detail");
    // Separate from the list's asPlist: a --plist given after "show" sets this one only.
    auto detailPlist = std::make_shared<bool>(false);
    show->add_option("ID", *newsId)->required();
    CliReport::addPlistFlag(show, *detailPlist);
    show->callback(context.run([newsId, detailPlist] { return showNewsDetail(*newsId, *detailPlist); }));
}

} // namespace veltrane::cli
