/*
 * Draws the traffic chart as child views placed from a TrafficChartLayout. New records and a
 * changed size both lead to a rebuild, which drops the children, computes a fresh layout and adds
 * legend, axes and bars in that order. The constructor only styles the frame, so the chart has no
 * children until one of those happens. With an empty ledger the legend and the baseline still
 * appear.
 */
#include "Traffic/Screens/TrafficChartView.h"

#include "Kit/Label.h"

namespace veltrane {

namespace {

    constexpr double axisFontSize = 9;
    constexpr double legendFontSize = 10;
    constexpr double swatchSize = 8;

    std::shared_ptr<kit::Label> smallLabel(const std::string& text, double size, kit::Color color)
    {
        auto label = kit::make<kit::Label>();
        label->setText(text);
        label->setFont(kit::Font::systemFont(size));
        label->setTextColor(color);
        label->setBackgroundColor(kit::Color::clearColor());
        // Callers read the fitted frame to place the label, so text and font must be set before
        // this.
        label->sizeToFit();
        return label;
    }

    std::shared_ptr<kit::View> filled(kit::Rect frame, kit::Color color)
    {
        auto view = kit::make<kit::View>(frame);
        view->setBackgroundColor(color);
        view->setUserInteractionEnabled(false);
        return view;
    }

} // namespace

TrafficChartView::TrafficChartView(kit::Rect frame)
    : View(frame)
{
    setBackgroundColor(kit::Color::whiteColor());
    mutableLayer().cornerRadius = 6;
    mutableLayer().borderWidth = 1;
    mutableLayer().borderColor = kit::Color::white(0.85, 1);
    setClipsToBounds(true);
}

kit::Color TrafficChartView::seriesColor(int series)
{
    // Colours and titles follow the order of TrafficChartLayout::seriesValue; changing one order
    // alone would mislabel the bars.
    static const kit::Color colors[] = { kit::Color::rgb255(0x2f, 0x6f, 0xd0), kit::Color::rgb255(0x8c, 0xb6, 0xee),
        kit::Color::rgb255(0xe0, 0x6c, 0x1f), kit::Color::rgb255(0xf4, 0xb3, 0x7c) };
    return colors[series % TrafficChartLayout::seriesCount];
}

const char* TrafficChartView::seriesTitle(int series)
{
    static const char* titles[] = { "WIFI下载", "WIFI上传", "3G下载", "3G上传" };
    return titles[series % TrafficChartLayout::seriesCount];
}

void TrafficChartView::setRecords(const std::vector<MonthFlowData>& records)
{
    // Kept as a copy because a size change rebuilds without the caller handing the records over
    // again.
    _records = records;
    rebuild();
}

void TrafficChartView::boundsSizeDidChange(kit::Size oldSize)
{
    View::boundsSizeDidChange(oldSize);
    rebuild();
}

std::vector<std::shared_ptr<kit::View>> TrafficChartView::barsOfMonth(int month) const
{
    // Bounded by the bars built, so an empty chart gives an empty list for every month.
    if (month < 0 || static_cast<std::size_t>(month) >= _bars.size())
        return {};
    return _bars[static_cast<std::size_t>(month)];
}

void TrafficChartView::rebuild()
{
    // A copy: removing a child changes the list being walked.
    auto children = subviews();
    // Removes every child, including any added from outside, so nothing foreign should be put into
    // this view.
    for (const auto& child : children)
        child->removeFromSuperview();
    _bars.clear();
    // The axes and bars read this layout, so it has to be replaced before they are added.
    _layout.emplace(_records, bounds().size);
    addLegend();
    addAxes(*_layout);
    // Added last so that the bars lie over the grid lines.
    addBars(*_layout);
}

void TrafficChartView::addLegend()
{
    double x = TrafficChartLayout::leftMargin;
    for (int series = 0; series < TrafficChartLayout::seriesCount; ++series) {
        addSubview(filled(kit::Rect(x, 9, swatchSize, swatchSize), seriesColor(series)));
        auto title = smallLabel(seriesTitle(series), legendFontSize, kit::Color::darkGrayColor());
        title->setFrame(kit::Rect(x + swatchSize + 3, 6, title->frame().width(), title->frame().height()));
        addSubview(title);
        // The next entry starts 10 points after this title's measured end, so entries follow the
        // width of their text.
        x = title->frame().maxX() + 10;
    }
}

void TrafficChartView::addAxes(const TrafficChartLayout& layout)
{
    kit::Rect plot = layout.plotArea();
    for (const auto& tick : layout.ticks()) {
        addSubview(filled(kit::Rect(plot.x(), tick.y, plot.width(), 0.5), kit::Color::white(0.88, 1)));
        auto label = smallLabel(tick.label, axisFontSize, kit::Color::grayColor());
        double height = label->frame().height();
        // Keeps the fitted height to centre the label on its line, but widens it to end 4 points
        // left of the plot, where right alignment lines the figures up.
        label->setFrame(kit::Rect(0, tick.y - height / 2, plot.x() - 4, height));
        label->setTextAlignment(kit::TextAlignment::Right);
        addSubview(label);
    }
    // Added after the grid lines, so it covers the paler one at zero.
    addSubview(filled(kit::Rect(plot.x(), plot.maxY(), plot.width(), 1), kit::Color::grayColor()));
    for (const auto& month : layout.months()) {
        auto label = smallLabel(month.label, axisFontSize, kit::Color::grayColor());
        label->setCenter({ month.centreX, plot.maxY() + 2 + label->frame().height() / 2 });
        addSubview(label);
    }
}

void TrafficChartView::addBars(const TrafficChartLayout& layout)
{
    for (const auto& month : layout.months()) {
        std::vector<std::shared_ptr<kit::View>> bars;
        for (int series = 0; series < TrafficChartLayout::seriesCount; ++series) {
            auto bar = filled(month.bars[static_cast<std::size_t>(series)], seriesColor(series));
            addSubview(bar);
            bars.push_back(bar);
        }
        // One entry per layout month, in the same order, so an index into _bars is also an index
        // into the layout's months.
        _bars.push_back(std::move(bars));
    }
}

} // namespace veltrane
