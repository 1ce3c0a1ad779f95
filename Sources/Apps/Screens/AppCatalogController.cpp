/*
 * Shows catalogue categories as table rows and opens the chosen one as an application list. Each
 * appearance copies the loader's current catalogue into the model, then reloads the table and
 * switches the empty message on or off. The table calls back into this object as its data source
 * and delegate, and those callbacks read from the model.
 */
#include "Apps/Screens/AppCatalogController.h"

#include "Apps/Screens/AppCatalogItemCell.h"
#include "Apps/Screens/AppListController.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Widgets/ListScreenLayout.h"

namespace veltrane {

AppCatalogController::AppCatalogController(std::string mainKey, DataLoader& loader)
    : _loader(loader)
    , _model(std::move(mainKey))
{
}

void AppCatalogController::loadView()
{
    auto self = this->self<AppCatalogController>();
    _tableView = ListScreenLayout::install(*this, rowHeight, self, self);
    // The message area covers the first three rows, 3 x 69 = 207 points high, and sits inside the
    // table.
    _loadState = kit::make<LoadStateView>(kit::Rect { 0, 0, _tableView->bounds().width(), rowHeight * 3 });
    _loadState->setAutoresizingMask(kit::FlexibleWidth);
    _tableView->addSubview(_loadState);
}

void AppCatalogController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // The local keeps hold of the catalogue while reload copies from it.
    auto catalog = _loader.appsDictionary();
    _model.reload(catalog.get());
    // The table and the message view exist once loadView has run, so without a view just the model
    // is refreshed.
    if (!isViewLoaded())
        return;
    _tableView->reloadData();
    // The categories come with the catalogue, which the first tab of this area fetches.
    if (_model.rowCount() == 0)
        _loadState->showMessage(emptyText);
    else
        _loadState->clear();
}

int AppCatalogController::numberOfRowsInSection(kit::TableView&, int)
{
    return static_cast<int>(_model.rowCount());
}

std::shared_ptr<kit::TableViewCell> AppCatalogController::cellForRowAtIndexPath(
    kit::TableView& table, kit::IndexPath path)
{
    auto reused
        = std::dynamic_pointer_cast<AppCatalogItemCell>(table.dequeueReusableCellWithIdentifier(cellIdentifier));
    auto cell = reused ? reused : kit::make<AppCatalogItemCell>(cellIdentifier);
    auto row = static_cast<std::size_t>(path.row);
    // Title and icon are both set on each pass, even when the icon is nothing, because a reused
    // cell still carries another row's content.
    cell->textLabel()->setText(_model.titleAt(row));
    cell->iconView()->setUrl(_model.iconAt(row));
    return cell;
}

void AppCatalogController::didSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path)
{
    auto row = static_cast<std::size_t>(path.row);
    // The list gets the category key, not the displayed title, since the key is what finds its
    // applications.
    auto list = kit::make<AppListController>(_model.mainKey(), _model.catalogs()[row], _loader);
    list->setTitle(_model.titleAt(row));
    if (auto* stack = navigationController())
        stack->pushViewController(list, true);
    table.deselectRowAtIndexPath(path, true);
}

} // namespace veltrane
