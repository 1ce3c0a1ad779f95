#pragma once

#include "Kit/TableView.h"
#include "Platform/NotificationCenter.h"
#include "ScreenBase/BaseController.h"
#include "Traffic/MonthFlowData.h"

#include <memory>
#include <vector>

namespace veltrane {

class DataLoader;
namespace kit {
    class BarButtonItem;
}
class DataPlanView;
class FlowDataDetector;
class TrafficChartView;

// The traffic tab: the monthly ledger, newest month first, one section of four rows per month. Each
// appearance asks for an accounting pass and shows the figures already known while it runs.
class FlowDataViewController : public BaseController, public kit::TableViewDataSource, public kit::TableViewDelegate {
public:
    // Where the screen gets its passes and its ledger; the shared ones unless a test gives its own.
    struct Sources {
        DataLoader* loader = nullptr;
        FlowDataDetector* detector = nullptr;
    };

    FlowDataViewController();
    explicit FlowDataViewController(Sources sources);

    std::string iconImageName() const override { return "FlowData"; }
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void onDetectFlowData(const Notification& notification);
    // A pass that could not write the ledger: only the overlay goes.
    void onDetectFlowDataFailed();

    std::shared_ptr<kit::TableView> tableView() const { return _tableView; }
    // The chart and the plan row above the months (nothing while the ledger is empty).
    std::shared_ptr<TrafficChartView> chartView() const { return _chartView; }
    std::shared_ptr<DataPlanView> planView() const { return _planView; }
    // Pushes the screen that sets the plan.
    void editDataPlan();
    // Pushes the chart on a screen of its own (the bar's button where the header has no room).
    void showChart();

    int numberOfSectionsInTableView(kit::TableView& table) override;
    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    std::optional<double> heightForHeaderInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;

    static constexpr const char* overlayText = "正在统计流量信息";
    static constexpr const char* cellIdentifier = "flow_Cell";
    static constexpr double tabBarHeight = 49;
    static constexpr double headerHeight = 10;
    static constexpr double sectionHeaderHeight = 35;
    static constexpr const char* chartButtonTitle = "图表";

private:
    DataLoader& loader() const;
    FlowDataDetector& detector() const;
    void reloadLedger();
    std::shared_ptr<kit::View> makeTableHeader();
    std::shared_ptr<kit::BarButtonItem> chartButton();

    Sources _sources;
    std::shared_ptr<kit::TableView> _tableView;
    std::shared_ptr<TrafficChartView> _chartView;
    std::shared_ptr<DataPlanView> _planView;
    std::shared_ptr<kit::BarButtonItem> _chartButton;
    // The ledger as last read: the table shows this copy while a pass replaces the detector's.
    std::shared_ptr<const std::vector<MonthFlowData>> _records;
    NotificationCenter::Token _passObservation;
    NotificationCenter::Token _failureObservation;
};

} // namespace veltrane
