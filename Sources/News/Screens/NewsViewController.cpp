/*
 * Shows the feed model's entries in a table and passes scrolling, pulling and taps on to the model
 * or the reader. The views are built first; then the screen registers as the feed's listener,
 * shows the cached page if there is one and starts a refresh. Cached and fetched pages both go
 * through newsFeedFinished, which brings carousel, empty message, footer and rows up to date. Rows
 * index straight into the feed's items, so the table has to be reloaded when those change.
 */
#include "News/Screens/NewsViewController.h"

#include "Core/FeedCache.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "News/Screens/NewsItemCell.h"
#include "News/Screens/NewsReader.h"
#include "Widgets/ListScreenLayout.h"
#include "Widgets/TextOverlay.h"

namespace veltrane {

namespace {

} // namespace

NewsViewController::NewsViewController(DataLoader& loader)
    : _loader(loader)
    , _feed(loader)
{
}

void NewsViewController::loadView()
{
    auto self = this->self<NewsViewController>();
    _tableView = ListScreenLayout::install(*this, rowHeight, self, self);
    kit::Rect frame = _tableView->frame();

    double width = frame.width();
    // The height follows the width: 320 wide gives 320 * 0.5625 = 180. The carousel stays hidden
    // until a change of the focus list says it should be visible.
    _headerNewsView = kit::make<FocusHeaderImageNewsView>(kit::Rect { 0, 0, width, width * carouselAspect });
    _headerNewsView->setHidden(true);
    _headerNewsView->setContainer(self);
    _tableView->setTableHeaderView(_headerNewsView);

    double height = _tableView->frame().height();
    // The pull view is as high as the table and lies wholly above its origin, so it comes into
    // sight only when the content is dragged down.
    _pullView = kit::make<PullView>(kit::Rect { 0, -height, width, height }, std::nullopt, 0, kit::Color::clearColor());
    _pullView->setDelegate(self);
    _tableView->addSubview(_pullView);

    // Inside the table, so that a pull on it refreshes like a pull on the rows.
    _loadState = kit::make<LoadStateView>(kit::Rect { 0, 0, width, rowHeight * 3 });
    _loadState->setAutoresizingMask(kit::FlexibleWidth);
    _tableView->addSubview(_loadState);
}

void NewsViewController::viewDidLoad()
{
    BaseController::viewDidLoad();
    // Registering comes before the refresh, so that its start and finish notices reach this
    // screen. The views they update already exist, having been built in loadView.
    _feed.setListener(self<NewsViewController>());
    // What the list last showed stays on screen until the refresh answers (or fails).
    if (auto cached = FeedCache::news().read())
        newsFeedFinished(_feed.restoreFirstPage(cached->array()));
    onRefresh();
}

void NewsViewController::onRefresh()
{
    _feed.refresh();
}

void NewsViewController::openItem(const PlistValue& entry)
{
    // An entry without an id still opens the reader, with an empty string as the id.
    const PlistValue* id = entry.get("id");
    auto reader = kit::make<NewsReader>(id ? *id : PlistValue(std::string()), _loader);
    reader->setHidesBottomBarWhenPushed(true);
    if (auto* stack = navigationController())
        stack->pushViewController(reader, true);
}

void NewsViewController::openObject(int index)
{
    // The check must precede the cast: -1 would turn into a huge unsigned index. An index for
    // which the feed returns no entry opens nothing.
    if (index < 0)
        return;
    if (const PlistValue* entry = _feed.focusItemAt(static_cast<std::size_t>(index)))
        openItem(*entry);
}

int NewsViewController::numberOfRowsInSection(kit::TableView&, int)
{
    return static_cast<int>(_feed.items().size());
}

std::shared_ptr<kit::TableViewCell> NewsViewController::cellForRowAtIndexPath(
    kit::TableView& table, kit::IndexPath path)
{
    // The cast gives null both when no cell is free and when the free one is of another type; a
    // new cell is made in either case.
    auto reused = std::dynamic_pointer_cast<NewsItemCell>(table.dequeueReusableCellWithIdentifier(cellIdentifier));
    auto cell = reused ? reused : kit::make<NewsItemCell>(cellIdentifier);
    const PlistValue& entry = _feed.items()[static_cast<std::size_t>(path.row)];
    cell->textLabel()->setText(entry.textAt("title"));
    cell->detailTextLabel()->setText(entry.textAt("summary"));
    std::string photo = entry.textAt("photosPath");
    if (photo.empty()) {
        // A reused cell may still hold another row's picture address, so that is cleared before
        // the stock icon is set.
        cell->iconView()->setUrl(std::nullopt);
        cell->iconView()->setImage(kit::Image::named("Icon.png"));
    } else {
        cell->iconView()->setUrl(photo);
    }
    return cell;
}

void NewsViewController::didSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path)
{
    // Copied: opening may reload the list under the reference.
    PlistValue entry = _feed.items()[static_cast<std::size_t>(path.row)];
    openItem(entry);
    table.deselectRowAtIndexPath(path, true);
}

void NewsViewController::scrollViewDidScroll(kit::ScrollView& scrollView)
{
    // The pull view hears of every scroll, including those that the row count check below keeps
    // from the feed.
    _pullView->didScroll();
    // Until the table has taken a new page its content height is the old one; the pull view
    // folding back over a fresh page would otherwise look like a scroll to the end.
    if (_tableView->numberOfRowsInSection(0) != static_cast<int>(_feed.items().size()))
        return;
    _feed.scrolled(scrollView.contentOffset().y, scrollView.bounds().height(), scrollView.contentInset().bottom,
        scrollView.contentSize().height);
}

void NewsViewController::scrollViewDidEndDragging(kit::ScrollView&, bool)
{
    if (_pullView->endDragging())
        onRefresh();
}

std::optional<std::string> NewsViewController::textForStamp(PullView&, int state)
{
    // Only the initial state has a text; the others get an empty string rather than no value.
    return state == PullView::StateInitial ? std::string(failedStampText) : std::string();
}

void NewsViewController::newsFeedStarted(bool isLoadMore)
{
    // The feed decides from the kind of load whether the pull view should show it as running.
    if (_feed.pageStarted(isLoadMore))
        _pullView->beginLoading();
}

void NewsViewController::newsFeedFinished(const NewsFeedChange& change)
{
    // This comes before the error return, so that a failed refresh also folds the pull view back.
    if (change.endRefreshing)
        _pullView->finishLoading();
    // A failure leaves carousel, rows and footer as they are. The overlay reports it, and the
    // message view repeats it only when the list is empty.
    if (change.errorMessage) {
        TextOverlay::show(*change.errorMessage, *this, NewsFeedModel::errorOverlaySeconds);
        showEmptyState(change.errorMessage);
        return;
    }
    if (change.focusListChanged) {
        bool visible = _feed.isFocusHeaderVisible();
        _headerNewsView->setHidden(!visible);
        _headerNewsView->setNewsArray(_feed.focusItems());
        // A hidden carousel takes no room above an empty list.
        _tableView->setTableHeaderView(visible ? _headerNewsView : nullptr);
    }
    showEmptyState(std::nullopt);
    updateFooter();
    if (change.reloadTable)
        _tableView->reloadData();
}

void NewsViewController::showEmptyState(const std::optional<std::string>& failure)
{
    // Any row on screen clears the message, even after a failure, since the message would lie over
    // the rows.
    if (!_feed.items().empty()) {
        _loadState->clear();
        return;
    }
    // The screen owns the message view, so the retry callback holds the screen only weakly and
    // does nothing once it is gone.
    std::weak_ptr<NewsViewController> weak = self<NewsViewController>();
    _loadState->showMessage(failure.value_or(emptyText), [weak] {
        if (auto screen = weak.lock())
            screen->onRefresh();
    });
}

void NewsViewController::updateFooter()
{
    if (!_feed.hasLoadMoreFooter())
        return;
    // The footer is created once, when the feed first asks for it, and is only updated after that.
    if (!_loadMoreFootView) {
        _loadMoreFootView = kit::make<LoadingMoreFooterView>(
            kit::Rect { 0, 0, view()->bounds().width(), NewsFeedModel::loadMoreFooterHeight });
        _tableView->setTableFooterView(_loadMoreFootView);
    }
    // Whether more can be loaded and whether the footer is visible are separate answers from the
    // feed, so both are applied on each update.
    _loadMoreFootView->setEnabled(_feed.moreAvailable());
    _loadMoreFootView->setHidden(_feed.isLoadMoreFooterHidden());
    _tableView->updateGeometry();
}

} // namespace veltrane
