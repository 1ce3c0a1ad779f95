#pragma once

#include "Core/DataLoader.h"
#include "Kit/BarButtonItem.h"
#include "Kit/TableView.h"
#include "Kit/ViewController.h"
#include "Platform/NotificationCenter.h"
#include "Widgets/LoadStateView.h"

namespace veltrane {

// "通知公告": the current notification list with read marks. It never fetches; it shows what the
// loader holds each time it appears. Going away after a notice was opened from it makes every
// bell recount.
class NotificationListController : public kit::ViewController,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate {
public:
    explicit NotificationListController(DataLoader& loader = DataLoader::loader());
    ~NotificationListController() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    void didSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;

    // "全部已读": every notice shown is marked read; the bells and the icon badge go to 0 at once.
    void markAllRead();

    const std::shared_ptr<kit::TableView>& tableView() const { return _tableView; }
    const std::shared_ptr<kit::BarButtonItem>& markAllReadItem() const { return _markAllReadItem; }

    static constexpr double rowHeight = 60;
    static constexpr const char* cellIdentifier = "NotificationCell";
    static constexpr const char* screenTitle = "通知公告";
    static constexpr const char* markAllReadTitle = "全部已读";
    static constexpr const char* emptyText = "暂无通知";
    const std::shared_ptr<LoadStateView>& loadState() const { return _loadState; }

private:
    void updateMarkAllReadItem();
    // Takes the loader's list as it is now and shows it (or the line of an empty list).
    void showLoaderList();

    DataLoader& _loader;
    std::shared_ptr<kit::TableView> _tableView;
    std::shared_ptr<kit::BarButtonItem> _markAllReadItem;
    // The list shown by the last reload, so rows and the count agree until the next appearance.
    std::shared_ptr<const PlistArray> _shown;
    bool _opened = false;
    std::shared_ptr<LoadStateView> _loadState;
    NotificationCenter::Token _listChanges;
};

} // namespace veltrane
