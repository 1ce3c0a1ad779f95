#pragma once

#include "Kit/Geometry.h"
#include "Traffic/MonthFlowData.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace veltrane {

// Where everything of the traffic chart goes: the last twelve calendar months up to the newest in
// the ledger, oldest on the left, each a group of four bars (Wi-Fi received and sent, cellular
// received and sent) over a value axis in the ledger's binary units. Pure geometry, so the view
// only places what this works out.
class TrafficChartLayout {
public:
    static constexpr int monthCount = 12;
    static constexpr int seriesCount = 4;
    static constexpr double leftMargin = 44;
    static constexpr double rightMargin = 8;
    static constexpr double topMargin = 26;
    static constexpr double bottomMargin = 18;
    static constexpr double groupGap = 4;

    struct Tick {
        double y;
        std::string label;
    };
    struct Month {
        std::string label; // "MM"
        std::string key; // "yyyy-MM"
        double centreX;
        std::array<kit::Rect, seriesCount> bars;
        std::array<std::uint32_t, seriesCount> values;
    };

    // `records` newest first, as the ledger keeps them; `size` the chart's own.
    TrafficChartLayout(const std::vector<MonthFlowData>& records, kit::Size size);

    kit::Rect plotArea() const { return _plot; }
    // The top of the axis, a whole number of ticks.
    std::uint64_t axisMaximum() const { return _axisMaximum; }
    const std::vector<Tick>& ticks() const { return _ticks; }
    const std::vector<Month>& months() const { return _months; }

    // A value in the series order: Wi-Fi received, Wi-Fi sent, cellular received, cellular sent.
    static std::uint32_t seriesValue(const MonthFlowData& record, int series);
    // The twelve month keys ending with `newest` ("yyyy-MM"), oldest first.
    static std::vector<std::string> monthsEndingWith(const std::string& newest);
    // A round axis top at or above `maximum`, with its step and unit, in binary units.
    struct Scale {
        std::uint64_t step;
        int steps;
        std::uint64_t unit;
        const char* unitName;
    };
    static Scale scaleFor(std::uint64_t maximum);

private:
    kit::Rect _plot;
    std::uint64_t _axisMaximum = 0;
    std::vector<Tick> _ticks;
    std::vector<Month> _months;
};

} // namespace veltrane
