// News paging and the reader against a real veltrane-devserver on loopback.
#include "News/NewsFeedModel.h"
#include "News/NewsReaderModel.h"
#include "News/NewsTasks.h"

#include "Support/DevServerSession.h"
#include "Support/TaskResultWaiter.h"

#include <gtest/gtest.h>

#include <set>

using namespace veltrane;

namespace {

// Keeps one record per finished page, so the size of finished tells how many answers have been
// merged so far. Start notices are of no use here and are dropped.
class PageCounter final : public NewsFeedModel::Listener {
public:
    void newsFeedStarted(bool) override { }
    void newsFeedFinished(const NewsFeedChange& change) override { finished.push_back(change); }
    std::vector<NewsFeedChange> finished;
};

} // namespace

TEST(DevServerNews, FeedPagesThroughAllEntriesAndOpensOne)
{
    testsupport::DevServerSession session;
    NewsTasks::install();
    DataLoader loader(DataLoader::Startup::Quiet);
    auto counter = std::make_shared<PageCounter>();
    NewsFeedModel feed(loader);
    feed.setListener(counter);
    ASSERT_TRUE(feed.refresh());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return counter->finished.size() == 1; }));
    auto firstFocus = feed.focusItems();
    EXPECT_FALSE(firstFocus.empty());
    // Ends when a page of other than 20 entries clears moreAvailable. The assertions inside leave
    // the test at once if a page is refused or fails, so the loop cannot spin on the same state.
    while (feed.moreAvailable()) {
        // Read before asking, so the wait below is for one further answer: with 1 finish recorded
        // it waits for 2.
        std::size_t pages = counter->finished.size();
        ASSERT_TRUE(feed.loadMore());
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return counter->finished.size() == pages + 1; }));
        ASSERT_FALSE(counter->finished.back().errorMessage);
    }
    EXPECT_EQ(counter->finished.size(), 3u); // 20 + 20 + a short last page
    ASSERT_GT(feed.items().size(), 40u);
    ASSERT_LT(feed.items().size(), 60u);
    // A set drops repeated ids, so its size matches the list's only if no entry came twice.
    std::set<std::string> ids;
    for (const auto& item : feed.items())
        ids.insert(item.get("id")->text());
    EXPECT_EQ(ids.size(), feed.items().size()); // pages follow on without overlap
    EXPECT_EQ(feed.focusItems(), firstFocus); // next pages leave the focus list alone
    for (const auto& entry : feed.focusItems())
        EXPECT_TRUE(NewsFeedModel::isFocusEntry(entry));

    // The result goes to the waiter, not to the model, so the test hands it to taskFinished
    // itself.
    NewsReaderModel reader(loader, *feed.items()[2].get("id"));
    auto detail = testsupport::TaskResultWaiter::run([&](auto waiter) { reader.load(waiter); });
    EXPECT_EQ(reader.taskFinished(detail).outcome, NewsReaderModel::Outcome::Shown);
    EXPECT_EQ(reader.title(), feed.items()[2].get("title")->text());
    EXPECT_FALSE(reader.bodys().empty());
}
