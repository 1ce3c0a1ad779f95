/*
 * Shows a traffic chart from records copied at construction, so later ledger changes do not reach
 * it. The chart gets its records before it joins the root view.
 */
#include "Traffic/Screens/TrafficChartController.h"

#include "Kit/Screen.h"
#include "Traffic/Screens/TrafficChartView.h"

namespace veltrane {

TrafficChartController::TrafficChartController(std::vector<MonthFlowData> records)
    : _records(std::move(records))
{
    setTitle(titleText);
}

void TrafficChartController::loadView()
{
    auto root = kit::make<kit::View>(kit::Screen::main().applicationFrame());
    root->setAutoresizingMask(kit::FlexibleSize);
    root->setBackgroundColor(kit::Color::whiteColor());
    // The inset comes off both sides: a 320-point root gives a 302-point chart.
    double width = root->bounds().width() - 2 * inset;
    _chartView = kit::make<TrafficChartView>(kit::Rect(inset, inset, width, TrafficChartView::preferredHeight));
    _chartView->setAutoresizingMask(kit::FlexibleWidth);
    _chartView->setRecords(_records);
    root->addSubview(_chartView);
    setView(root);
}

} // namespace veltrane
