#pragma once

#include "Kit/ViewController.h"
#include "Traffic/MonthFlowData.h"

#include <memory>
#include <vector>

namespace veltrane {

class TrafficChartView;

// "月度流量图": the chart of the last twelve months on a screen of its own, for a screen too short
// to show it above this month's figures.
class TrafficChartController : public kit::ViewController {
public:
    static constexpr const char* titleText = "月度流量图";
    static constexpr double inset = 9;

    explicit TrafficChartController(std::vector<MonthFlowData> records);

    void loadView() override;
    std::shared_ptr<TrafficChartView> chartView() const { return _chartView; }

private:
    std::vector<MonthFlowData> _records;
    std::shared_ptr<TrafficChartView> _chartView;
};

} // namespace veltrane
