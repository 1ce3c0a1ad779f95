#pragma once

#include "Core/DataLoader.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

// What the list screen does after a page arrived, in this order.
struct NewsFeedChange {
    bool endRefreshing = false; // the pull-to-refresh view folds back
    std::optional<std::string> errorMessage; // a 2-second text overlay; nothing else changes
    bool focusListChanged = false; // the carousel gets focusItems() and is shown
    bool reloadTable = false;
    bool answered = false; // the server's answer was a list (not an error or nothing)
};

// The news list's data, owned by the news list screen: the entries received so far, the focus
// entries of the carousel, the paging state, and the requests that fetch pages. Main thread only.
class NewsFeedModel {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // A page request began to run; for a refresh the pull view goes into its loading state.
        virtual void newsFeedStarted(bool isLoadMore) = 0;
        virtual void newsFeedFinished(const NewsFeedChange& change) = 0;
    };

    explicit NewsFeedModel(DataLoader& loader);
    ~NewsFeedModel();
    NewsFeedModel(const NewsFeedModel&) = delete;
    NewsFeedModel& operator=(const NewsFeedModel&) = delete;

    void setListener(std::weak_ptr<Listener> listener) { _listener = std::move(listener); }

    // The first page. Returns whether a request was issued: while a list request is pending the
    // loader takes no other, and the mode of the pending one stays as it was.
    bool refresh();
    // The next page, from the number of entries held.
    bool loadMore();
    // The scroll check: the visible bottom edge has come within 30 points of the content's end
    // and more pages may follow.
    bool shouldLoadMore(double contentOffsetY, double visibleHeight, double bottomInset, double contentHeight) const;
    // Called after every scroll movement; loads more when shouldLoadMore() says so.
    bool scrolled(double contentOffsetY, double visibleHeight, double bottomInset, double contentHeight);

    // The merge of one page, by the mode of the request that fetched it. Returns whether the pull
    // view goes into loading.
    bool pageStarted(bool isLoadMore) const;
    NewsFeedChange pageFinished(bool isLoadMore, const Result& result);
    // Shows a first page kept from an earlier answer (the offline cache) as a refresh would, until
    // a fresh answer replaces it. Asks for nothing.
    NewsFeedChange restoreFirstPage(const PlistArray& page);

    const PlistArray& items() const { return _items; }
    const PlistArray& focusItems() const { return _focusItems; }
    bool isLoadMore() const { return _isLoadMore; }
    bool moreAvailable() const { return _moreAvailable; }
    bool isFocusHeaderVisible() const { return _focusHeaderVisible; }
    bool hasLoadMoreFooter() const { return _hasLoadMoreFooter; }
    bool isLoadMoreFooterHidden() const { return _loadMoreFooterHidden; }
    // The entry a focus page opens; nothing past the end.
    const PlistValue* focusItemAt(std::size_t index) const;

    // "Yes", exactly, marks a focus entry.
    static bool isFocusEntry(const PlistValue& entry);

    static constexpr int pageSize = 20;
    static constexpr double loadMoreTriggerDistance = 30;
    static constexpr double loadMoreFooterHeight = 44;
    static constexpr double errorOverlaySeconds = 2;

private:
    class PageRequest;
    bool issue(bool isLoadMore, int start);
    void mergeNextPage(const Result& result);
    void mergeFirstPage(const Result& result, NewsFeedChange& change);
    void forget(const PageRequest* request);

    DataLoader& _loader;
    std::weak_ptr<Listener> _listener;
    // Each issued request is its own task delegate, so its answer is merged in the mode it was
    // asked in, whatever was asked for since.
    std::vector<std::shared_ptr<PageRequest>> _requests;

    PlistArray _items;
    PlistArray _focusItems;
    bool _isLoadMore = false;
    bool _moreAvailable = false;
    bool _focusHeaderVisible = false;
    bool _hasLoadMoreFooter = false;
    bool _loadMoreFooterHidden = false;
};

} // namespace veltrane
