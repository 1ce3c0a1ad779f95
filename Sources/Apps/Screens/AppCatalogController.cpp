#include "Apps/Screens/AppCatalogController.h"

#include "Apps/Screens/AppCatalogItemCell.h"
#include "Apps/Screens/AppListController.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"

namespace veltrane {

AppCatalogController::AppCatalogController(std::string mainKey, DataLoader& loader)
    : _loader(loader)
    , _model(std::move(mainKey))
{
}

void AppCatalogController::loadView()
{
    auto root = kit::make<kit::View>(kit::Screen::main().applicationFrame());
    root->setAutoresizingMask(kit::FlexibleSize);
    root->setBackgroundColor(kit::Color::clearColor());
    setView(root);

    kit::Rect frame = root->bounds();
    if (!hidesBottomBarWhenPushed())
        frame.size.height -= tabBarHeight;
    _tableView = kit::make<kit::TableView>(frame, kit::TableViewStyle::Plain);
    _tableView->setRowHeight(rowHeight);
    _tableView->setBackgroundColor(kit::Color::clearColor());
    _tableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
    _tableView->setAutoresizingMask(kit::FlexibleSize);
    auto self = this->self<AppCatalogController>();
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    root->addSubview(_tableView);
}

void AppCatalogController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    auto catalog = _loader.appsDictionary();
    _model.reload(catalog.get());
    if (isViewLoaded())
        _tableView->reloadData();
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
    cell->textLabel()->setText(_model.titleAt(row));
    cell->iconView()->setUrl(_model.iconAt(row));
    return cell;
}

void AppCatalogController::didSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path)
{
    auto row = static_cast<std::size_t>(path.row);
    auto list = kit::make<AppListController>(_model.mainKey(), _model.catalogs()[row], _loader);
    list->setTitle(_model.titleAt(row));
    if (auto* stack = navigationController())
        stack->pushViewController(list, true);
    table.deselectRowAtIndexPath(path, true);
}

} // namespace veltrane
