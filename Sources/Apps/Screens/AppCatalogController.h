#pragma once

#include "Apps/AppCatalogModel.h"
#include "Kit/TableView.h"
#include "Kit/ViewController.h"
#include "Widgets/LoadStateView.h"

#include <memory>

namespace veltrane {

// "推荐" (the operator's categories) or "公司" (the company's): one row per category of the last
// catalogue received, read again each time the screen is about to appear. A row opens the
// category's list. It asks the server for nothing itself.
class AppCatalogController : public kit::ViewController,
                             public kit::TableViewDataSource,
                             public kit::TableViewDelegate {
public:
    explicit AppCatalogController(std::string mainKey, DataLoader& loader = DataLoader::loader());

    void loadView() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    void didSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;

    const AppCatalogModel& model() const { return _model; }
    const std::shared_ptr<kit::TableView>& tableView() const { return _tableView; }

    static constexpr double rowHeight = 69;
    static constexpr const char* cellIdentifier = "AppCatalog_Cell";
    static constexpr const char* emptyText = "暂无应用分类，可在推荐页下拉刷新";
    const std::shared_ptr<LoadStateView>& loadState() const { return _loadState; }

private:
    DataLoader& _loader;
    AppCatalogModel _model;
    std::shared_ptr<kit::TableView> _tableView;
    std::shared_ptr<LoadStateView> _loadState;
};

} // namespace veltrane
