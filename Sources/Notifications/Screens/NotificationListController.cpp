#include "Notifications/Screens/NotificationListController.h"

#include "Kit/Application.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Notifications/NotificationFeed.h"
#include "Notifications/NotificationReadState.h"
#include "Notifications/Screens/NotificationCell.h"
#include "Notifications/Screens/NotificationDetailController.h"
#include "Widgets/ListScreenLayout.h"

namespace veltrane {

namespace {

} // namespace

NotificationListController::NotificationListController(DataLoader& loader)
    : _loader(loader)
{
    setTitle(screenTitle);
}

NotificationListController::~NotificationListController()
{
    if (_opened)
        NotificationFeed::postChange();
}

void NotificationListController::loadView()
{
    auto self = this->self<NotificationListController>();
    _tableView = ListScreenLayout::install(*this, rowHeight, self, self);
    _markAllReadItem = kit::BarButtonItem::withTitle(markAllReadTitle, kit::BarButtonItemStyle::Bordered);
    _markAllReadItem->setTarget(self, &NotificationListController::markAllRead);
    navigationItem().setRightBarButtonItem(_markAllReadItem);
    _loadState = kit::make<LoadStateView>(kit::Rect { 0, 0, _tableView->bounds().width(), rowHeight * 3 });
    _loadState->setAutoresizingMask(kit::FlexibleWidth);
    _tableView->addSubview(_loadState);
}

void NotificationListController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    showLoaderList();
}

void NotificationListController::showLoaderList()
{
    _shown = _loader.notificationArray();
    if (!_tableView)
        return;
    _tableView->reloadData();
    updateMarkAllReadItem();
    if (_shown && !_shown->empty()) {
        _loadState->clear();
        return;
    }
    // An empty list may only mean the last fetch failed: asking again shows what comes.
    std::weak_ptr<NotificationListController> weak = self<NotificationListController>();
    _loadState->showMessage(emptyText, [weak] {
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->_listChanges = NotificationCenter::defaultCenter().addObserver(
            DataLoader::notificationListNotification, [weak](const auto&) {
                if (auto shown = weak.lock())
                    shown->showLoaderList();
            });
        screen->_loadState->showLoading();
        screen->_loader.getNotificationList({});
    });
}

void NotificationListController::markAllRead()
{
    PlistArray ids;
    if (_shown)
        for (const auto& entry : *_shown)
            if (const PlistValue* id = entry.get("id"))
                ids.push_back(*id);
    NotificationReadState::setReadNotifications(ids);
    if (_tableView)
        _tableView->reloadData();
    updateMarkAllReadItem();
    NotificationFeed::postChange();
    kit::Application::shared().setApplicationIconBadgeNumber(0);
}

// Nothing to mark: the button stays but cannot be tapped.
void NotificationListController::updateMarkAllReadItem()
{
    if (_markAllReadItem)
        _markAllReadItem->setEnabled(NotificationFeed::unreadCount(_shown.get()) > 0);
}

int NotificationListController::numberOfRowsInSection(kit::TableView&, int)
{
    return _shown ? static_cast<int>(_shown->size()) : 0;
}

std::shared_ptr<kit::TableViewCell> NotificationListController::cellForRowAtIndexPath(
    kit::TableView& table, kit::IndexPath path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(cellIdentifier);
    if (!cell)
        cell = kit::make<NotificationCell>(cellIdentifier);
    const PlistValue& entry = (*_shown)[static_cast<std::size_t>(path.row)];
    cell->textLabel()->setText(entry.textAt("title"));
    cell->detailTextLabel()->setText("发布者：" + entry.textAt("origin") + " 时间：" + entry.textAt("date"));
    const PlistValue* id = entry.get("id");
    bool read = id && NotificationReadState::hasReadNotification(*id);
    cell->imageView()->setImage(kit::Image::named(read ? "Read.png" : "Unread.png"));
    return cell;
}

void NotificationListController::didSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path)
{
    const PlistValue& entry = (*_shown)[static_cast<std::size_t>(path.row)];
    const PlistValue* id = entry.get("id");
    auto detail = kit::make<NotificationDetailController>(id ? *id : PlistValue(std::string()), _loader);
    detail->setHidesBottomBarWhenPushed(true);
    if (auto* stack = navigationController())
        stack->pushViewController(detail, true);
    _opened = true;
    table.deselectRowAtIndexPath(path, true);
}

} // namespace veltrane
