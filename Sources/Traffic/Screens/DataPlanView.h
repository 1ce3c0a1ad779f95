#pragma once

#include "Kit/Control.h"
#include "Kit/Label.h"
#include "Traffic/MonthFlowData.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace veltrane {

// The data plan on the traffic tab: a row with the monthly limit (a tap sets it) and, when there is
// a plan, the month's cellular use as a bar against it with the figures.
class DataPlanView : public kit::Control {
public:
    static constexpr double rowHeight = 40;
    static constexpr double barBlockHeight = 30;
    static constexpr const char* titleText = "流量套餐";
    static constexpr const char* noPlanText = "未设置";

    explicit DataPlanView(double width);
    const char* className() const override { return "DataPlanView"; }

    // `month`: the ledger's current month, or nothing when there is none yet.
    void update(std::optional<std::uint64_t> limit, const std::optional<MonthFlowData>& month);
    static double heightFor(bool hasPlan) { return hasPlan ? rowHeight + barBlockHeight : rowHeight; }

    std::shared_ptr<kit::Label> valueLabel() const { return _value; }
    std::shared_ptr<kit::Label> usageLabel() const { return _usage; }
    std::shared_ptr<kit::View> fill() const { return _fill; }
    std::shared_ptr<kit::View> track() const { return _track; }

    // Green, orange from 80 %, red from 100 %.
    static kit::Color fillColorFor(int percent);

private:
    std::shared_ptr<kit::Label> _title;
    std::shared_ptr<kit::Label> _value;
    std::shared_ptr<kit::View> _track;
    std::shared_ptr<kit::View> _fill;
    std::shared_ptr<kit::Label> _usage;
};

} // namespace veltrane
