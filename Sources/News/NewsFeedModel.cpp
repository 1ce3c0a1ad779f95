#include "News/NewsFeedModel.h"

#include <algorithm>

namespace veltrane {

class NewsFeedModel::PageRequest final : public TaskDelegate {
public:
    PageRequest(NewsFeedModel& model, bool isLoadMore)
        : _model(model)
        , _isLoadMore(isLoadMore)
    {
    }

    bool isLoadMore() const { return _isLoadMore; }

    void taskStarted(int) override
    {
        if (auto listener = _model._listener.lock())
            listener->newsFeedStarted(_isLoadMore);
    }

    void taskFinished(int, const Result& result) override
    {
        auto change = _model.pageFinished(_isLoadMore, result);
        auto listener = _model._listener.lock();
        _model.forget(this); // the loader holds this request alive until the call returns
        if (listener)
            listener->newsFeedFinished(change);
    }

private:
    NewsFeedModel& _model;
    bool _isLoadMore;
};

NewsFeedModel::NewsFeedModel(DataLoader& loader)
    : _loader(loader)
{
}

// The requests die with the model; the loader only holds them weakly, so no answer reaches it.
NewsFeedModel::~NewsFeedModel() = default;

bool NewsFeedModel::issue(bool isLoadMore, int start)
{
    // Only the main thread adds tasks, so a list task absent now is still absent when we add ours.
    if (_loader.holdsTaskOfType(TaskTypeNewsList))
        return false;
    _isLoadMore = isLoadMore;
    auto request = std::make_shared<PageRequest>(*this, isLoadMore);
    _requests.push_back(request);
    _loader.getNewsList(request, start, pageSize);
    return true;
}

bool NewsFeedModel::refresh()
{
    return issue(false, 0);
}

bool NewsFeedModel::loadMore()
{
    // A next page answered but not merged yet has left the loader's queue, which would take the
    // same start again: the list would get that page twice.
    bool nextPagePending
        = std::any_of(_requests.begin(), _requests.end(), [](const auto& request) { return request->isLoadMore(); });
    if (nextPagePending)
        return false;
    return issue(true, static_cast<int>(_items.size()));
}

bool NewsFeedModel::shouldLoadMore(
    double contentOffsetY, double visibleHeight, double bottomInset, double contentHeight) const
{
    double visibleBottom = contentOffsetY + visibleHeight - bottomInset;
    return _moreAvailable && visibleBottom >= contentHeight - loadMoreTriggerDistance;
}

bool NewsFeedModel::scrolled(double contentOffsetY, double visibleHeight, double bottomInset, double contentHeight)
{
    return shouldLoadMore(contentOffsetY, visibleHeight, bottomInset, contentHeight) && loadMore();
}

bool NewsFeedModel::pageStarted(bool isLoadMore) const
{
    return !isLoadMore;
}

NewsFeedChange NewsFeedModel::pageFinished(bool isLoadMore, const Result& result)
{
    NewsFeedChange change;
    change.endRefreshing = !isLoadMore;
    if (const auto* error = result.error()) {
        change.errorMessage = error->description;
        return change;
    }
    change.answered = result.isArray();
    if (isLoadMore)
        mergeNextPage(result);
    else
        mergeFirstPage(result, change);
    change.reloadTable = true;
    return change;
}

NewsFeedChange NewsFeedModel::restoreFirstPage(const PlistArray& page)
{
    NewsFeedChange change;
    change.answered = true;
    mergeFirstPage(Result(page), change);
    change.reloadTable = true;
    return change;
}

void NewsFeedModel::mergeNextPage(const Result& result)
{
    const PlistArray* page = result.array();
    if (!page || page->empty()) {
        _moreAvailable = false;
        return;
    }
    _items.insert(_items.end(), page->begin(), page->end());
    if (page->size() < static_cast<std::size_t>(pageSize))
        _moreAvailable = false;
}

void NewsFeedModel::mergeFirstPage(const Result& result, NewsFeedChange& change)
{
    const PlistArray* page = result.array();
    _items = page ? *page : PlistArray {};
    // An unusable or empty first page empties the carousel with the list: no stale pictures over
    // an empty page.
    _focusItems.clear();
    std::copy_if(_items.begin(), _items.end(), std::back_inserter(_focusItems), isFocusEntry);
    _focusHeaderVisible = !_items.empty();
    change.focusListChanged = true;
    _hasLoadMoreFooter = true;
    _loadMoreFooterHidden = _items.empty();
    // Only a full page promises another; a larger first page ends paging too.
    _moreAvailable = _items.size() == static_cast<std::size_t>(pageSize);
}

const PlistValue* NewsFeedModel::focusItemAt(std::size_t index) const
{
    return index < _focusItems.size() ? &_focusItems[index] : nullptr;
}

bool NewsFeedModel::isFocusEntry(const PlistValue& entry)
{
    const PlistValue* recommend = entry.get("recommend");
    return recommend && recommend->isString() && recommend->string() == "Yes";
}

void NewsFeedModel::forget(const PageRequest* request)
{
    std::erase_if(_requests, [request](const auto& held) { return held.get() == request; });
}

} // namespace veltrane
