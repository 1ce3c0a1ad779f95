#pragma once

#include "Traffic/MonthFlowData.h"

#include <array>
#include <cstdint>

namespace veltrane {

// The four rows shown for every month, in display order: title, icon and the counter they show.
struct FlowDataRow {
    const char* title;
    const char* iconImageName;
    std::uint32_t (MonthFlowData::*value)() const;
};

inline constexpr std::array<FlowDataRow, 4> flowDataRows { {
    { "WIFI下载", "wifidown.png", &MonthFlowData::wifiReceived },
    { "WIFI上传", "wifiup.png", &MonthFlowData::wifiSent },
    { "3G下载", "3gdown.png", &MonthFlowData::WWANReceived },
    { "3G上传", "3gup.png", &MonthFlowData::WWANSent },
} };

} // namespace veltrane
