/*
 * Feeds hand-made results straight into NewsFeedModel and checks how they change its list, its
 * focus entries and its paging state. No request is sent: pageFinished takes a flag, false for a
 * refresh and true for a next page, together with the result a task would have brought. A refresh
 * replaces what the model holds and a next page appends to it, so the order of calls within a test
 * matters. The change that comes back tells the screen what to redraw, while the model's getters
 * show what was kept.
 */
#include "Core/SettingsStore.h"
#include "News/NewsFeedModel.h"
#include "News/NewsReaderModel.h"
#include "Platform/RunLoop.h"

#include "Support/LoopbackServer.h"
#include "Support/MainLoopWait.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace veltrane;

namespace {

// Entries first .. first + count - 1; `focus` ids get recommend "Yes", the others "No".
PlistArray entries(int first, int count, std::initializer_list<int> focus = {})
{
    // Ids are written as text, as the assertions read them: entries(21, 3) gives "21", "22" and
    // "23".
    PlistArray page;
    for (int id = first; id < first + count; ++id) {
        bool isFocus = std::find(focus.begin(), focus.end(), id) != focus.end();
        page.push_back(PlistDictionary { { "id", std::to_string(id) }, { "title", "T" + std::to_string(id) },
            { "summary", "S" }, { "recommend", isFocus ? "Yes" : "No" } });
    }
    return page;
}

std::vector<std::string> idsOf(const PlistArray& items)
{
    std::vector<std::string> ids;
    for (const auto& item : items)
        ids.push_back(item.get("id")->text());
    return ids;
}

class NewsFeedMergeTest : public ::testing::Test {
protected:
    // Declared ahead of _feed, which is built on it. Members are destroyed in reverse order, so
    // the feed goes first and the loader outlives it.
    DataLoader _loader { DataLoader::Startup::Quiet };
    NewsFeedModel _feed { _loader };
};

} // namespace

TEST_F(NewsFeedMergeTest, FullFirstPageEnablesPagingAndPicksFocusEntries)
{
    auto change = _feed.pageFinished(false, Result(entries(1, 20, { 3, 7 })));
    EXPECT_TRUE(change.endRefreshing);
    EXPECT_TRUE(change.focusListChanged);
    EXPECT_TRUE(change.reloadTable);
    EXPECT_EQ(_feed.items().size(), 20u);
    EXPECT_EQ(idsOf(_feed.focusItems()), (std::vector<std::string> { "3", "7" }));
    EXPECT_TRUE(_feed.moreAvailable());
    EXPECT_TRUE(_feed.isFocusHeaderVisible());
    EXPECT_TRUE(_feed.hasLoadMoreFooter());
    EXPECT_FALSE(_feed.isLoadMoreFooterHidden());
    // The index counts from 0, so 1 is the second of the two focus entries and 2 lies past the
    // end, which gives null instead of failing.
    EXPECT_EQ(_feed.focusItemAt(1)->get("id")->text(), "7");
    EXPECT_EQ(_feed.focusItemAt(2), nullptr);
}

TEST_F(NewsFeedMergeTest, FirstPageOfAnyOtherSizeEndsPaging)
{
    // Paging goes on after exactly 20 entries, not after 20 or more, which is why 21 ends it as 19
    // does. A refresh replaces the list, so the sizes do not add up from one round to the next.
    for (int size : { 1, 19, 21 }) {
        _feed.pageFinished(false, Result(entries(1, size)));
        EXPECT_EQ(_feed.items().size(), static_cast<std::size_t>(size));
        EXPECT_FALSE(_feed.moreAvailable()) << size;
    }
}

TEST_F(NewsFeedMergeTest, NextPagesAppendAndEndPagingWhenShort)
{
    _feed.pageFinished(false, Result(entries(1, 20)));
    auto change = _feed.pageFinished(true, Result(entries(21, 20, { 25 })));
    EXPECT_FALSE(change.endRefreshing);
    EXPECT_FALSE(change.focusListChanged); // focus entries come from refreshes only
    EXPECT_TRUE(_feed.focusItems().empty());
    EXPECT_EQ(_feed.items().size(), 40u);
    EXPECT_TRUE(_feed.moreAvailable());

    // 20 + 20 + 7 makes 47, and the last id shows that the entries went to the end of the list in
    // order.
    _feed.pageFinished(true, Result(entries(41, 7)));
    EXPECT_EQ(_feed.items().size(), 47u);
    EXPECT_EQ(idsOf(_feed.items()).back(), "47");
    EXPECT_FALSE(_feed.moreAvailable());
}

TEST_F(NewsFeedMergeTest, EmptyOrUnusableNextPageEndsPagingWithoutChangingTheList)
{
    // An empty array, a default Result and a dictionary where an array is expected all count as a
    // page with nothing in it, not as an error.
    for (const Result& nothingNew : { Result(PlistArray {}), Result(), Result(PlistDictionary { { "a", 1 } }) }) {
        // Brings back 20 entries and open paging, so that no round depends on what the one before
        // it left.
        _feed.pageFinished(false, Result(entries(1, 20)));
        _feed.pageFinished(true, nothingNew);
        EXPECT_EQ(_feed.items().size(), 20u);
        EXPECT_FALSE(_feed.moreAvailable());
    }
}

TEST_F(NewsFeedMergeTest, EmptyOrUnusableFirstPageEmptiesTheListTheFooterAndTheCarousel)
{
    for (const Result& empty : { Result(PlistArray {}), Result(), Result(PlistDictionary { { "a", 1 } }) }) {
        // Entry 2 puts the header up first; without it the hidden header below would prove
        // nothing.
        _feed.pageFinished(false, Result(entries(1, 20, { 2 })));
        ASSERT_TRUE(_feed.isFocusHeaderVisible());
        auto change = _feed.pageFinished(false, empty);
        EXPECT_TRUE(_feed.items().empty());
        EXPECT_TRUE(_feed.isLoadMoreFooterHidden());
        EXPECT_FALSE(_feed.moreAvailable());
        EXPECT_TRUE(change.focusListChanged);
        EXPECT_FALSE(_feed.isFocusHeaderVisible());
        EXPECT_TRUE(_feed.focusItems().empty());
    }
    // A fresh list whose first answer is empty gets a footer, hidden, and no header.
    NewsFeedModel fresh(_loader);
    fresh.pageFinished(false, Result(PlistArray {}));
    EXPECT_TRUE(fresh.hasLoadMoreFooter());
    EXPECT_TRUE(fresh.isLoadMoreFooterHidden());
    EXPECT_FALSE(fresh.isFocusHeaderVisible());
}

TEST_F(NewsFeedMergeTest, PageWithoutFocusEntriesStillShowsTheHeaderWithNoPages)
{
    _feed.pageFinished(false, Result(entries(1, 20, { 4 })));
    // The new page has no focus entry, yet the change is reported because entry 4 has left the
    // carousel. The header stays because the page has rows, whereas an empty page hides it.
    auto change = _feed.pageFinished(false, Result(entries(1, 5)));
    EXPECT_TRUE(change.focusListChanged);
    EXPECT_TRUE(_feed.isFocusHeaderVisible());
    EXPECT_TRUE(_feed.focusItems().empty());
}

TEST(NewsFocusEntry, OnlyTheExactTextYes)
{
    // The comparison is by type as well as text: other capitals, a trailing space, the boolean
    // true and the number 1 are all refused.
    struct Case {
        PlistValue recommend;
        bool focus;
    } cases[] = { { PlistValue("Yes"), true }, { PlistValue("yes"), false }, { PlistValue("YES"), false },
        { PlistValue("Yes "), false }, { PlistValue(true), false }, { PlistValue(1), false } };
    for (const auto& testCase : cases)
        EXPECT_EQ(NewsFeedModel::isFocusEntry(PlistDictionary { { "recommend", testCase.recommend } }), testCase.focus)
            << testCase.recommend.text();
    EXPECT_FALSE(NewsFeedModel::isFocusEntry(PlistDictionary { { "id", "1" } }));
    EXPECT_FALSE(NewsFeedModel::isFocusEntry(PlistValue("Yes"))); // not even a dictionary
}

TEST_F(NewsFeedMergeTest, ErrorChangesNothingButFoldsTheRefreshBack)
{
    _feed.pageFinished(false, Result(entries(1, 20, { 1 })));
    // The failed request was a next page, so no pull is open and endRefreshing stays false. The
    // same kind of failure on a refresh, further down, sets it.
    auto change = _feed.pageFinished(true, Result(Error { "curl", 7, "Couldn't connect" }));
    EXPECT_EQ(change.errorMessage, "Couldn't connect");
    EXPECT_FALSE(change.reloadTable);
    EXPECT_FALSE(change.endRefreshing);
    EXPECT_EQ(_feed.items().size(), 20u);
    EXPECT_TRUE(_feed.moreAvailable()); // scrolling to the end again retries

    change = _feed.pageFinished(false, Result(Error::system("没有服务器地址，请先加入系统")));
    EXPECT_TRUE(change.endRefreshing);
    EXPECT_EQ(change.errorMessage, "没有服务器地址，请先加入系统");
    EXPECT_EQ(_feed.items().size(), 20u);
    EXPECT_EQ(_feed.focusItems().size(), 1u);
}

TEST_F(NewsFeedMergeTest, LoadMoreTriggersWithinThirtyPointsOfTheEnd)
{
    // 20 rows of 69 points = 1380 of content; a 416-point view with a 44-point bottom inset, so
    // the visible bottom edge is offset + 372 and the trigger line 1350.
    EXPECT_FALSE(_feed.shouldLoadMore(978, 416, 44, 1380)); // no page yet: nothing more to load
    _feed.pageFinished(false, Result(entries(1, 20)));
    // With paging open, the offset decides: 977 + 372 = 1349 falls one point short of 1350, 978
    // meets it exactly, and 1008 puts the visible edge at 1380, the very end.
    struct Case {
        double offset;
        bool loads;
    } cases[] = { { 977, false }, { 978, true }, { 1008, true }, { 0, false } };
    for (const auto& testCase : cases)
        EXPECT_EQ(_feed.shouldLoadMore(testCase.offset, 416, 44, 1380), testCase.loads) << testCase.offset;
    // Three entries are a short page and end paging, so even an offset far beyond the trigger line
    // asks for nothing.
    _feed.pageFinished(true, Result(entries(21, 3)));
    EXPECT_FALSE(_feed.shouldLoadMore(5000, 416, 44, 1380));
}
