#pragma once

#include "Kit/View.h"
#include "Traffic/MonthFlowData.h"
#include "Traffic/Screens/TrafficChartLayout.h"

#include <memory>
#include <optional>
#include <vector>

namespace veltrane {

// The last twelve months of the ledger as grouped bars with a legend and labelled axes. Built from
// plain views (bars, lines, labels) that the renderer draws; it is rebuilt when the records change.
class TrafficChartView : public kit::View {
public:
    static constexpr double preferredHeight = 170;

    explicit TrafficChartView(kit::Rect frame);
    const char* className() const override { return "TrafficChartView"; }

    // `records` newest first, as the ledger keeps them.
    void setRecords(const std::vector<MonthFlowData>& records);
    const std::optional<TrafficChartLayout>& chartLayout() const { return _layout; }

    // The bar views of a month (0 the oldest shown), in series order.
    std::vector<std::shared_ptr<kit::View>> barsOfMonth(int month) const;

    static kit::Color seriesColor(int series);
    static const char* seriesTitle(int series);

protected:
    void boundsSizeDidChange(kit::Size oldSize) override;

private:
    void rebuild();
    void addLegend();
    void addAxes(const TrafficChartLayout& layout);
    void addBars(const TrafficChartLayout& layout);

    std::vector<MonthFlowData> _records;
    std::optional<TrafficChartLayout> _layout;
    std::vector<std::vector<std::shared_ptr<kit::View>>> _bars;
};

} // namespace veltrane
