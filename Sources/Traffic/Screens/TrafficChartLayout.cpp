/*
 * Turns ledger records and a chart size into axis ticks and bar rectangles, all worked out in the
 * constructor. The newest record fixes the run of months, the largest value among those months
 * fixes the scale, and bar heights are then fractions of the axis top. An empty ledger or an
 * unreadable newest key leaves ticks and months empty, with only the plot area set.
 */
#include "Traffic/Screens/TrafficChartLayout.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace veltrane {

namespace {

    // The most steps an axis gets; rounding the step up can leave fewer.
    constexpr int stepsWanted = 4;

    // 1, 2 or 5 times a power of ten, at least `value`.
    std::uint64_t roundStep(double value)
    {
        // Candidates rise 1, 2, 5, 10, 20, 50, 100, so 75 gives 100. A value below 1 gives 1,
        // which keeps tick labels whole numbers.
        std::uint64_t power = 1;
        while (true) {
            for (std::uint64_t factor : { 1, 2, 5 })
                if (static_cast<double>(factor * power) >= value)
                    return factor * power;
            power *= 10;
        }
    }

} // namespace

std::uint32_t TrafficChartLayout::seriesValue(const MonthFlowData& record, int series)
{
    switch (series) {
    case 0:
        return record.wifiReceived();
    case 1:
        return record.wifiSent();
    case 2:
        return record.WWANReceived();
    default:
        return record.WWANSent();
    }
}

std::vector<std::string> TrafficChartLayout::monthsEndingWith(const std::string& newest)
{
    int year = 0, month = 0;
    if (std::sscanf(newest.c_str(), "%4d-%2d", &year, &month) != 2 || month < 1 || month > 12)
        return {};
    // Filled from the back, so the oldest month lands at index 0: "2024-02" goes to index 11,
    // "2023-12" to 9 and "2023-03" to 0.
    std::vector<std::string> keys(monthCount);
    for (int i = monthCount - 1; i >= 0; --i) {
        char key[16];
        std::snprintf(key, sizeof key, "%04d-%02d", year, month);
        keys[static_cast<std::size_t>(i)] = key;
        if (--month == 0) {
            month = 12;
            --year;
        }
    }
    return keys;
}

TrafficChartLayout::Scale TrafficChartLayout::scaleFor(std::uint64_t maximum)
{
    static constexpr std::pair<std::uint64_t, const char*> units[]
        = { { 1ull << 30, "GB" }, { 1ull << 20, "MB" }, { 1ull << 10, "KB" }, { 1, "B" } };
    auto [unit, name] = units[3];
    // Units run from largest to smallest, so the first that fits wins; a maximum of 0 fits none
    // and stays in bytes.
    for (const auto& [size, unitName] : units)
        if (maximum >= size) {
            unit = size;
            name = unitName;
            break;
        }
    double inUnits = static_cast<double>(std::max<std::uint64_t>(maximum, 1)) / static_cast<double>(unit);
    std::uint64_t step = roundStep(inUnits / stepsWanted);
    // Rounds up to whole steps; the tiny subtraction stops an exact multiple from gaining an extra
    // one. For 300 MB the step is 100 and 399.999… / 100 truncates to 3, so the axis ends at 300
    // MB.
    int steps = static_cast<int>((inUnits + static_cast<double>(step) - 1e-9) / static_cast<double>(step));
    return { step, std::max(steps, 1), unit, name };
}

TrafficChartLayout::TrafficChartLayout(const std::vector<MonthFlowData>& records, kit::Size size)
{
    _plot = kit::Rect(leftMargin, topMargin, std::max(0.0, size.width - leftMargin - rightMargin),
        std::max(0.0, size.height - topMargin - bottomMargin));
    if (records.empty())
        return;

    std::map<std::string, const MonthFlowData*> byMonth;
    // The map points into the caller's records, so it must not outlive this constructor. For a
    // repeated month, emplace keeps the first record.
    for (const auto& record : records)
        byMonth.emplace(record.key(), &record);
    auto keys = monthsEndingWith(records.front().key());
    if (keys.empty())
        return;

    std::uint64_t maximum = 0;
    for (const auto& key : keys)
        if (auto found = byMonth.find(key); found != byMonth.end())
            for (int series = 0; series < seriesCount; ++series)
                maximum = std::max<std::uint64_t>(maximum, seriesValue(*found->second, series));

    Scale scale = scaleFor(maximum);
    _axisMaximum = scale.step * scale.unit * static_cast<std::uint64_t>(scale.steps);
    for (int i = 0; i <= scale.steps; ++i) {
        double y = _plot.maxY() - _plot.height() * i / scale.steps;
        std::uint64_t value = scale.step * static_cast<std::uint64_t>(i);
        _ticks.push_back({ y, value == 0 ? std::string("0") : std::to_string(value) + scale.unitName });
    }

    double groupWidth = _plot.width() / monthCount;
    // A 252-point plot gives groups of 21 and bars of (21 - 4) / 4 = 4.25 points, with half the
    // gap on each side of a group.
    double barWidth = std::max(1.0, (groupWidth - groupGap) / seriesCount);
    for (int i = 0; i < monthCount; ++i) {
        Month month;
        month.key = keys[static_cast<std::size_t>(i)];
        month.label = month.key.substr(5, 2);
        double groupLeft = _plot.x() + groupWidth * i + groupGap / 2;
        month.centreX = _plot.x() + groupWidth * (i + 0.5);
        auto found = byMonth.find(month.key);
        for (int series = 0; series < seriesCount; ++series) {
            // A month missing from the ledger keeps its place on the axis with zero-height bars.
            std::uint32_t value = found != byMonth.end() ? seriesValue(*found->second, series) : 0;
            double height
                = _axisMaximum ? _plot.height() * static_cast<double>(value) / static_cast<double>(_axisMaximum) : 0;
            month.values[static_cast<std::size_t>(series)] = value;
            // y grows downwards, so a bar starts its own height above the baseline.
            month.bars[static_cast<std::size_t>(series)]
                = kit::Rect(groupLeft + barWidth * series, _plot.maxY() - height, barWidth, height);
        }
        _months.push_back(std::move(month));
    }
}

} // namespace veltrane
