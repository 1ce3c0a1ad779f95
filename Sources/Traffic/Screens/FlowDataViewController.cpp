#include "Traffic/Screens/FlowDataViewController.h"

#include "Core/DataLoader.h"
#include "Kit/BarButtonItem.h"
#include "Kit/Device.h"
#include "Kit/Image.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/NavigationController.h"
#include "Kit/ProgressHUD.h"
#include "Kit/Screen.h"
#include "Traffic/DataPlan.h"
#include "Traffic/FlowDataDetector.h"
#include "Traffic/FlowDataRows.h"
#include "Traffic/Screens/DataPlanAlert.h"
#include "Traffic/Screens/DataPlanView.h"
#include "Traffic/Screens/DataPlanViewController.h"
#include "Traffic/Screens/TrafficChartController.h"
#include "Traffic/Screens/TrafficChartView.h"

namespace veltrane {

namespace {

    constexpr const char* groupBarImage = "FlowGroupBar.png";
    constexpr const char* evenRowImage = "FlowRow0.png";
    constexpr const char* oddRowImage = "FlowRow1.png";
    constexpr double rowFontSize = 15;
    constexpr double monthFontSize = 16;

    // The month bar's inset from each side of the table: wider on a tablet.
    double groupBarInset()
    {
        return kit::Device::current().userInterfaceIdiom() == kit::UserInterfaceIdiom::Pad ? 43 : 9;
    }

    void styleRowLabel(kit::Label& label)
    {
        label.setTextColor(kit::Color::lightGrayColor());
        label.setFont(kit::Font::systemFont(rowFontSize));
        label.setBackgroundColor(kit::Color::clearColor());
    }

} // namespace

// The plan's alerts may come from the start-up pass, before this tab is first shown.
FlowDataViewController::FlowDataViewController()
{
    DataPlanAlert::install();
}

FlowDataViewController::FlowDataViewController(Sources sources)
    : _sources(sources)
{
    DataPlanAlert::install();
}

DataLoader& FlowDataViewController::loader() const
{
    return _sources.loader ? *_sources.loader : DataLoader::loader();
}

FlowDataDetector& FlowDataViewController::detector() const
{
    return _sources.detector ? *_sources.detector : FlowDataDetector::detector();
}

void FlowDataViewController::loadView()
{
    auto root = kit::make<kit::View>(kit::Screen::main().applicationFrame());
    root->setAutoresizingMask(kit::FlexibleSize);
    root->setBackgroundColor(kit::Color::whiteColor());

    kit::Rect frame = root->bounds();
    if (!hidesBottomBarWhenPushed())
        frame.size.height -= tabBarHeight;
    _tableView = kit::make<kit::TableView>(frame, kit::TableViewStyle::Grouped);
    _tableView->setAutoresizingMask(kit::FlexibleSize);
    _tableView->setBackgroundColor(kit::Color::clearColor());
    _tableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
    // The rows line up with the month bars and the chart above them.
    _tableView->setGroupedRowInset(groupBarInset());
    _tableView->setRowHeight(kit::Image::named(evenRowImage).size().height);
    _tableView->setTableHeaderView(makeTableHeader());
    _tableView->setDataSource(self<kit::TableViewDataSource>());
    _tableView->setDelegate(self<kit::TableViewDelegate>());
    root->addSubview(_tableView);
    setView(root);
}

// Above the months: the chart of the last twelve and the data plan, once the ledger has a month;
// then the 10-point gap the months start under.
std::shared_ptr<kit::View> FlowDataViewController::makeTableHeader()
{
    double width = _tableView->bounds().width();
    auto header = kit::make<kit::View>(kit::Rect(0, 0, width, headerHeight));
    header->setBackgroundColor(kit::Color::clearColor());
    _chartView.reset();
    _planView.reset();
    if (!_records || _records->empty())
        return header;

    double inset = groupBarInset();
    double y = headerHeight;
    _planView = kit::make<DataPlanView>(width - 2 * inset);
    // This month's figures come first: the chart stays above them only where the screen holds
    // both, and is one tap away in the bar otherwise.
    double thisMonth = sectionHeaderHeight + static_cast<double>(flowDataRows.size()) * _tableView->rowHeight();
    double withChart = 3 * headerHeight + TrafficChartView::preferredHeight + _planView->frame().height() + thisMonth;
    bool chartFits = withChart <= _tableView->bounds().height();
    navigationItem().setLeftBarButtonItem(chartFits ? nullptr : chartButton());
    if (chartFits) {
        _chartView
            = kit::make<TrafficChartView>(kit::Rect(inset, y, width - 2 * inset, TrafficChartView::preferredHeight));
        _chartView->setRecords(*_records);
        header->addSubview(_chartView);
        y = _chartView->frame().maxY() + headerHeight;
    }

    // Every appearance runs a pass, so the newest month is the one in progress.
    _planView->update(DataPlan::limit(), _records->front());
    _planView->setFrame(kit::Rect(inset, y, width - 2 * inset, _planView->frame().height()));
    _planView->addAction(weakAction(&FlowDataViewController::editDataPlan), kit::ControlEventTouchUpInside);
    header->addSubview(_planView);
    y = _planView->frame().maxY() + headerHeight;

    header->setFrame(kit::Rect(0, 0, width, y));
    return header;
}

std::shared_ptr<kit::BarButtonItem> FlowDataViewController::chartButton()
{
    if (!_chartButton) {
        _chartButton = kit::BarButtonItem::withTitle(chartButtonTitle, kit::BarButtonItemStyle::Bordered);
        _chartButton->setTarget(self<FlowDataViewController>(), &FlowDataViewController::showChart);
    }
    return _chartButton;
}

void FlowDataViewController::showChart()
{
    auto* stack = navigationController();
    if (!stack || !_records)
        return;
    auto chart = kit::make<TrafficChartController>(*_records);
    chart->setHidesBottomBarWhenPushed(true);
    stack->pushViewController(chart, true);
}

void FlowDataViewController::editDataPlan()
{
    if (auto* stack = navigationController())
        stack->pushViewController(kit::make<DataPlanViewController>(), true);
}

void FlowDataViewController::viewWillAppear(bool animated)
{
    BaseController::viewWillAppear(animated);
    std::weak_ptr<ViewController> weak = weak_from_this();
    _passObservation = NotificationCenter::defaultCenter().addObserver(
        FlowDataDetector::detectFlowDataNotification, [weak](const Notification& notification) {
            if (auto screen = std::dynamic_pointer_cast<FlowDataViewController>(weak.lock()))
                screen->onDetectFlowData(notification);
        });
    _failureObservation = NotificationCenter::defaultCenter().addObserver(
        FlowDataDetector::detectFlowDataFailedNotification, [weak](const Notification&) {
            if (auto screen = std::dynamic_pointer_cast<FlowDataViewController>(weak.lock()))
                screen->onDetectFlowDataFailed();
        });
    // The known figures first, then the pass: it runs on a worker and could otherwise already have
    // changed the ledger that the reload reads.
    reloadLedger();
    loader().detectAndPostFlowData({});
}

void FlowDataViewController::viewWillDisappear(bool animated)
{
    BaseController::viewWillDisappear(animated);
    _passObservation.reset();
    _failureObservation.reset();
}

void FlowDataViewController::onDetectFlowData(const Notification& notification)
{
    if (!_tableView)
        return;
    if (notification.userInfo) {
        kit::ProgressHUD::hideHUDForView(*_tableView, true);
        reloadLedger();
        return;
    }
    // Two passes may start before one ends; the overlay is shown once (one that is fading out after
    // the last pass does not count).
    auto shown = kit::ProgressHUD::HUDForView(*_tableView);
    if (!shown || !shown->isShowing()) {
        auto overlay = kit::ProgressHUD::showHUDAddedTo(*_tableView, true);
        overlay->setLabelText(overlayText);
    }
}

void FlowDataViewController::onDetectFlowDataFailed()
{
    if (_tableView)
        kit::ProgressHUD::hideHUDForView(*_tableView, true);
}

void FlowDataViewController::reloadLedger()
{
    if (!_tableView)
        view(); // a container may announce the appearance before it asks for the view
    _records = detector().recordArray();
    _tableView->setTableHeaderView(makeTableHeader());
    _tableView->reloadData();
}

int FlowDataViewController::numberOfSectionsInTableView(kit::TableView&)
{
    return _records ? static_cast<int>(_records->size()) : 0;
}

int FlowDataViewController::numberOfRowsInSection(kit::TableView&, int)
{
    return static_cast<int>(flowDataRows.size());
}

std::shared_ptr<kit::TableViewCell> FlowDataViewController::cellForRowAtIndexPath(
    kit::TableView& table, kit::IndexPath path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(cellIdentifier);
    if (!cell) {
        cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Value1, cellIdentifier);
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
        styleRowLabel(*cell->textLabel());
        styleRowLabel(*cell->detailTextLabel());
    }
    const auto& row = flowDataRows.at(static_cast<std::size_t>(path.row));
    const auto& record = _records->at(static_cast<std::size_t>(path.section));
    cell->textLabel()->setText(row.title);
    cell->detailTextLabel()->setText(FlowDataDetector::bytesToAvaiUnit((record.*row.value)()));
    cell->imageView()->setImage(kit::Image::named(row.iconImageName));
    auto background = kit::make<kit::ImageView>(kit::Image::named(path.row % 2 == 0 ? evenRowImage : oddRowImage));
    cell->setBackgroundView(background);
    return cell;
}

std::optional<double> FlowDataViewController::heightForHeaderInSection(kit::TableView&, int)
{
    return sectionHeaderHeight;
}

std::shared_ptr<kit::View> FlowDataViewController::viewForHeaderInSection(kit::TableView& table, int section)
{
    double inset = groupBarInset();
    auto header = kit::make<kit::View>(kit::Rect(0, 0, table.bounds().width(), sectionHeaderHeight));
    kit::Image bar = kit::Image::named(groupBarImage);
    kit::Rect barFrame(inset, 0, table.bounds().width() - 2 * inset, bar.size().height);

    auto barView = kit::make<kit::ImageView>(barFrame);
    barView->setImage(bar);
    barView->setContentMode(kit::ContentMode::ScaleToFill);
    header->addSubview(barView);

    auto month = kit::make<kit::Label>(barFrame);
    month->setText(_records->at(static_cast<std::size_t>(section)).key());
    month->setTextColor(kit::Color::whiteColor());
    month->setFont(kit::Font::boldSystemFont(monthFontSize));
    month->setBackgroundColor(kit::Color::clearColor());
    month->setTextAlignment(kit::TextAlignment::Center);
    header->addSubview(month);
    return header;
}

} // namespace veltrane
