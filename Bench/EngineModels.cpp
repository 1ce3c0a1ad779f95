// The engines' work on the main thread after an answer arrives: merging news pages, deriving the
// catalogue's lists, counting unread notices.
#include "Apps/AppCatalog.h"
#include "Apps/AppListModel.h"
#include "News/NewsFeedModel.h"
#include "Notifications/NotificationFeed.h"
#include "Notifications/NotificationReadState.h"

#include "Support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace veltrane;

namespace {

// Ids run from first to first + pageSize - 1, so pages started at multiples of pageSize neither
// overlap nor leave gaps. Ids divisible by three are recommended.
PlistArray newsPage(int first)
{
    PlistArray page;
    for (int id = first; id < first + NewsFeedModel::pageSize; ++id)
        page.push_back(PlistDictionary { { "id", std::to_string(id) }, { "title", "标题 " + std::to_string(id) },
            { "summary", "摘要" }, { "photosPath", "http://127.0.0.1/p.png" },
            { "recommend", id % 3 == 0 ? "Yes" : "No" } });
    return page;
}

// A refresh and then `pages - 1` next pages, as a long scroll through the feed does.
void BM_NewsFeedPaging(benchmark::State& state)
{
    DataLoader loader(DataLoader::Startup::Quiet);
    int pages = static_cast<int>(state.range(0));
    // Made before the timed loop, so that the figures cover the merging and not the building of
    // the plists.
    std::vector<Result> answers;
    for (int page = 0; page < pages; ++page)
        answers.emplace_back(newsPage(page * NewsFeedModel::pageSize));
    for (auto _ : state) {
        // A fresh feed each time, so that every iteration starts from the same state. The refresh
        // takes answers[0], so the argument must be at least 1.
        NewsFeedModel feed(loader);
        feed.pageFinished(false, answers[0]);
        for (int page = 1; page < pages; ++page)
            feed.pageFinished(true, answers[static_cast<std::size_t>(page)]);
        benchmark::DoNotOptimize(feed.items().size());
    }
    state.SetItemsProcessed(state.iterations() * pages * NewsFeedModel::pageSize);
}
BENCHMARK(BM_NewsFeedPaging)->Arg(3)->Arg(50);

// The same names return in each category under both keys: 应用0 stands in 12 places, and the focus
// list names it once more. Every fifth application, from index 0 on, is forced.
PlistDictionary catalogue(int applicationsPerCategory)
{
    PlistDictionary catalog;
    for (const char* mainKey : { "carrier", "company" }) {
        PlistDictionary part;
        for (const char* category : { "tools", "news", "finance", "efficiency", "games", "life" }) {
            PlistArray applications;
            for (int index = 0; index < applicationsPerCategory; ++index)
                applications.push_back(
                    PlistDictionary { { "name", "应用" + std::to_string(index) }, { "icon", "http://i/a.png" },
                        { "address", "https://apps.example.com/a" }, { "forced", index % 5 == 0 ? "Yes" : "No" } });
            part.set(category, applications);
        }
        catalog.set(mainKey, part);
    }
    catalog.set("focus", PlistArray { PlistDictionary { { "name", "应用0" } } });
    return catalog;
}

void BM_AllApplicationsRebuild(benchmark::State& state)
{
    auto catalog = catalogue(static_cast<int>(state.range(0)));
    auto list = AppListModel::allApplications();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.rebuild(&catalog));
    // Two main keys of six categories make 12 lists, so an argument of 200 means 2400 applications
    // per rebuild. The focus entry is not counted.
    state.SetItemsProcessed(state.iterations() * 12 * state.range(0));
}
BENCHMARK(BM_AllApplicationsRebuild)->Arg(10)->Arg(200);

void BM_UnreadCount(benchmark::State& state)
{
    testsupport::TemporaryHome home;
    // The read marks live outside this function, so they are cleared before and after. The library
    // may call it several times while it settles the iteration count, and marks left over could
    // change what is counted.
    NotificationReadState::resetForTesting();
    PlistArray list;
    for (int id = 0; id < state.range(0); ++id) {
        list.push_back(PlistDictionary { { "id", std::to_string(id) }, { "title", "通知" } });
        // Even ids are marked read, so 500 notices leave 250 unread.
        if (id % 2 == 0)
            NotificationReadState::setReadNotification(PlistValue(std::to_string(id)));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(NotificationFeed::unreadCount(&list));
    NotificationReadState::resetForTesting();
}
BENCHMARK(BM_UnreadCount)->Arg(20)->Arg(500);

// 20 and 500 notices side by side (half of them read): linear is a ratio near 25.
double unreadCountSeconds(int notices)
{
    testsupport::TemporaryHome home;
    NotificationReadState::resetForTesting();
    PlistArray list;
    for (int id = 0; id < notices; ++id) {
        list.push_back(PlistDictionary { { "id", std::to_string(id) }, { "title", "通知" } });
        if (id % 2 == 0)
            NotificationReadState::setReadNotification(PlistValue(std::to_string(id)));
    }
    // A single count is too short for one pair of clock readings to measure well, so 2000 are
    // timed together and their mean is returned. The list and the marks are made before the clock
    // starts.
    constexpr int rounds = 2000;
    auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round)
        benchmark::DoNotOptimize(NotificationFeed::unreadCount(&list));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / rounds;
    NotificationReadState::resetForTesting();
    return seconds;
}

void BM_UnreadCountRatio(benchmark::State& state)
{
    for (auto _ : state) {
        double few = unreadCountSeconds(20);
        double many = unreadCountSeconds(500);
        // Manual timing needs a time set in each iteration. The time reported for the benchmark is
        // therefore that of 20 notices; the figures for 500 appear as counters.
        state.SetIterationTime(few);
        state.counters["unread_20_us"] = few * 1e6;
        state.counters["unread_500_us"] = many * 1e6;
        // A count whose cost grew with the square of the list would come near 25 * 25 = 625 here.
        state.counters["unread_500_over_20"] = many / few;
    }
}
BENCHMARK(BM_UnreadCountRatio)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
