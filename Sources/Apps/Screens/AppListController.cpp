/*
 * Shows a list of applications and keeps the table, carousel, pull view and placeholder in step
 * with one model. Once the views are built, onRefresh has the model ask the loader for the
 * catalogue with this controller as listener; taskFinished turns the result into a Change, and
 * apply carries it out on the views. The table callbacks read straight from the model, so the
 * model is updated before the table reloads. A category list has no pull view, which is why the
 * callbacks test for one.
 */
#include "Apps/Screens/AppListController.h"

#include "Apps/Screens/AppDetailController.h"
#include "Apps/Screens/AppItemCell.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Widgets/ListScreenLayout.h"
#include "Widgets/TextOverlay.h"

namespace veltrane {

namespace {

    // A missing key and a value that is not a string both give nothing, so a malformed field costs
    // that field and not the whole row.
    std::optional<std::string> entryText(const PlistValue& entry, const char* key)
    {
        const PlistValue* value = entry.get(key);
        if (!value || !value->isString())
            return std::nullopt;
        return value->string();
    }

} // namespace

AppListController::AppListController(DataLoader& loader)
    : _loader(loader)
    , _model(AppListModel::allApplications())
{
    setTitle(_model.title());
}

// The model is built without a catalogue here: it supplies the title and keeps the two keys, from
// which loadView builds it again with the real entries.
AppListController::AppListController(std::string catalog, std::string subCatalog, DataLoader& loader)
    : _loader(loader)
    , _model(AppListModel::category(nullptr, catalog, subCatalog))
{
    setTitle(_model.title());
}

void AppListController::loadView()
{
    auto self = this->self<AppListController>();
    // Installed first, because the frames of the placeholder and the pull view are derived from
    // the table's.
    _tableView = ListScreenLayout::install(*this, rowHeight, self, self);
    kit::Rect frame = _tableView->frame();
    _loadState = kit::make<LoadStateView>(kit::Rect { 0, 0, frame.width(), rowHeight * 3 });
    _loadState->setAutoresizingMask(kit::FlexibleWidth);
    _tableView->addSubview(_loadState);

    if (_model.isCategoryList()) {
        // The category's applications as the catalogue holds them now; later refreshes leave them.
        auto catalog = _loader.appsDictionary();
        // Both keys are read from the old model before the assignment replaces it. The return
        // below leaves _pullView null, which switches pulling off for this list.
        _model = AppListModel::category(catalog.get(), _model.catalog(), _model.subCatalog());
        return;
    }
    double height = _tableView->frame().height();
    // Sits one table height above the first row, out of sight until the list is pulled down. For a
    // table 400 high the frame runs from y = -400 to y = 0.
    _pullView = kit::make<PullView>(
        kit::Rect { 0, -height, frame.width(), height }, std::nullopt, 0, kit::Color::clearColor());
    _pullView->setDelegate(self);
    _tableView->addSubview(_pullView);
}

void AppListController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    // The catalogue the loader already holds (one kept from an earlier run, say) is shown until the
    // refresh answers.
    if (auto catalog = _loader.appsDictionary(); catalog && !_model.isCategoryList()) {
        auto change = _model.rebuild(catalog.get());
        // The rows already held answer no request, so the pull view must not be told that one has
        // ended.
        change.endRefreshing = false;
        apply(change);
    }
    // Comes last, so that whatever the refresh brings is applied over the held rows and not under
    // them.
    onRefresh();
}

void AppListController::onRefresh()
{
    _model.refresh(_loader, self<AppListController>());
}

// With three featured items, indexes 0 to 2 open a detail, while -1 and 3 do nothing.
void AppListController::openObject(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= _model.focusItems().size())
        return;
    openApplication(_model.focusItems()[static_cast<std::size_t>(index)]);
}

void AppListController::openApplication(const PlistValue& application)
{
    // Rows and carousel pages both end here. The bottom-bar flag is set before the push it
    // governs; with no navigation controller the detail is dropped.
    auto detail = kit::make<AppDetailController>(application);
    detail->setHidesBottomBarWhenPushed(true);
    if (auto* stack = navigationController())
        stack->pushViewController(detail, true);
}

int AppListController::numberOfRowsInSection(kit::TableView&, int)
{
    return static_cast<int>(_model.items().size());
}

std::shared_ptr<kit::TableViewCell> AppListController::cellForRowAtIndexPath(kit::TableView& table, kit::IndexPath path)
{
    // The cast gives null for an empty queue and for a cell of another class, and either way a new
    // cell is made. A reused cell still carries its former row, so both texts and the icon are set
    // each time, even when the entry lacks them.
    auto reused = std::dynamic_pointer_cast<AppItemCell>(table.dequeueReusableCellWithIdentifier(cellIdentifier));
    auto cell = reused ? reused : kit::make<AppItemCell>(cellIdentifier);
    const PlistValue& application = _model.items()[static_cast<std::size_t>(path.row)];
    cell->textLabel()->setText(entryText(application, "name").value_or(""));
    cell->detailTextLabel()->setText(entryText(application, "description").value_or(""));
    cell->iconView()->setUrl(entryText(application, "icon"));
    return cell;
}

void AppListController::didSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path)
{
    openApplication(_model.items()[static_cast<std::size_t>(path.row)]);
    table.deselectRowAtIndexPath(path, true);
}

void AppListController::scrollViewDidScroll(kit::ScrollView&)
{
    if (_pullView)
        _pullView->didScroll();
}

void AppListController::scrollViewDidEndDragging(kit::ScrollView&, bool)
{
    // The pull view decides whether the release counts as a refresh.
    if (_pullView && _pullView->endDragging())
        onRefresh();
}

std::optional<std::string> AppListController::textForStamp(PullView&, int state)
{
    return state == PullView::StateInitial ? std::string(failedStampText) : std::string();
}

// Driven by the task and not by the drag, so a refresh started from viewDidLoad or from the
// placeholder shows as loading too.
void AppListController::taskStarted(int)
{
    if (_pullView)
        _pullView->beginLoading();
}

void AppListController::taskFinished(int, const Result& result)
{
    auto catalog = _loader.appsDictionary();
    apply(_model.taskFinished(result, catalog.get()));
}

// The order matters. The pull view is released first, so that an error ends the loading state as
// well; an error then stops here and leaves rows and carousel alone. An old header goes before a
// new one is made, and a new one exists before items are handed to it. The placeholder comes last
// because its position depends on the header.
void AppListController::apply(const AppListModel::Change& change)
{
    if (change.endRefreshing && _pullView)
        _pullView->finishLoading();
    if (change.errorMessage) {
        TextOverlay::show(*change.errorMessage, *this, AppListModel::errorOverlaySeconds);
        showEmptyState(change.errorMessage);
        return;
    }
    if (change.focusHeaderRemoved) {
        _tableView->setTableHeaderView(nullptr);
        _headerView.reset();
    }
    if (change.focusHeaderCreated) {
        double width = view()->bounds().width();
        _headerView = kit::make<FocusHeaderAppView>(kit::Rect { 0, 0, width, width * AppListModel::focusHeaderAspect });
        _headerView->setContainer(self<AppListController>());
        _tableView->setTableHeaderView(_headerView);
    }
    if (change.focusItemsHanded && _headerView) {
        _headerView->setHidden(false);
        _headerView->setNewsArray(_model.focusItems());
    }
    if (change.reloadTable)
        _tableView->reloadData();
    showEmptyState(std::nullopt);
}

// Rows win over any message: after a failed refresh of a filled list the placeholder is cleared. A
// category list gets its text without an action, having no refresh to repeat.
void AppListController::showEmptyState(const std::optional<std::string>& failure)
{
    if (!_loadState)
        return;
    if (!_model.items().empty()) {
        _loadState->clear();
        return;
    }
    if (_model.isCategoryList()) {
        _loadState->showMessage(emptyCategoryText);
        return;
    }
    // Under a carousel, if the catalogue has one.
    double top = _headerView ? _headerView->frame().maxY() : 0;
    // With a carousel ending at y = 160 the message covers 160 to 367, three rows of 69 below it.
    _loadState->setFrame({ 0, top, _tableView->bounds().width(), rowHeight * 3 });
    // The controller owns the placeholder and the placeholder keeps the action, so a strong
    // capture would tie them in a cycle and neither would be freed.
    std::weak_ptr<AppListController> weak = self<AppListController>();
    _loadState->showMessage(failure.value_or(emptyText), [weak] {
        if (auto screen = weak.lock())
            screen->onRefresh();
    });
}

} // namespace veltrane
