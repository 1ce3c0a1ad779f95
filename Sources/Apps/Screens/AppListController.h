#pragma once

#include "Apps/AppListModel.h"
#include "Apps/Screens/FocusHeaderAppView.h"
#include "Core/TaskDelegate.h"
#include "Kit/TableView.h"
#include "Kit/ViewController.h"
#include "Widgets/LoadStateView.h"
#include "Widgets/PullView.h"

#include <memory>

namespace veltrane {

// A list of applications: "全部" (every application that is not mandatory, under the featured
// carousel, pulled down to fetch the catalogue again) or one category's applications as they
// were when the list was opened. A row or a carousel page opens the application's detail.
class AppListController : public kit::ViewController,
                          public kit::TableViewDataSource,
                          public kit::TableViewDelegate,
                          public PullViewDelegate,
                          public TaskDelegate {
public:
    // The all-applications list.
    explicit AppListController(DataLoader& loader = DataLoader::loader());
    // A category list: `catalog` is "carrier" or "company", `subCatalog` the category key.
    AppListController(std::string catalog, std::string subCatalog, DataLoader& loader = DataLoader::loader());

    void loadView() override;
    void viewDidLoad() override;
    // Asks for the catalogue; a category list asks for nothing.
    void onRefresh();
    // Opens the featured application at `index` (a carousel page).
    void openObject(int index);

    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    void didSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    void scrollViewDidScroll(kit::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView& scrollView, bool willDecelerate) override;
    std::optional<std::string> textForStamp(PullView& view, int state) override;
    void taskStarted(int type) override;
    void taskFinished(int type, const Result& result) override;

    const AppListModel& model() const { return _model; }
    const std::shared_ptr<kit::TableView>& tableView() const { return _tableView; }
    // Nothing while no application is featured.
    const std::shared_ptr<FocusHeaderAppView>& headerView() const { return _headerView; }
    // Nothing on a category list.
    const std::shared_ptr<PullView>& pullView() const { return _pullView; }
    const std::shared_ptr<LoadStateView>& loadState() const { return _loadState; }

    static constexpr double rowHeight = 69;
    static constexpr const char* cellIdentifier = "App_Cell";
    static constexpr const char* failedStampText = "载入数据失败，请检查网络可用。";
    static constexpr const char* emptyText = "暂无推荐应用，下拉可以刷新";
    static constexpr const char* emptyCategoryText = "这个分类下暂无应用";

private:
    // An empty list says why where its rows would be.
    void showEmptyState(const std::optional<std::string>& failure);

    void openApplication(const PlistValue& application);
    void apply(const AppListModel::Change& change);

    DataLoader& _loader;
    AppListModel _model;
    std::shared_ptr<kit::TableView> _tableView;
    std::shared_ptr<FocusHeaderAppView> _headerView;
    std::shared_ptr<PullView> _pullView;
    std::shared_ptr<LoadStateView> _loadState;
};

} // namespace veltrane
