#pragma once

#include "Traffic/MonthFlowData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// The monthly cellular data plan: a limit in bytes kept in the settings store, the month's
// cellular use (received and sent) against it, and the two alerts of a month — when the use
// passes 80 % of the limit and again when it passes 100 % — each given once per month.
class DataPlan {
public:
    static std::optional<std::uint64_t> limit();
    // Nothing clears the plan. A new limit starts the month's alerts afresh, so a raised plan warns
    // again when the new thresholds are passed. False when the settings could not be saved.
    static bool setLimit(std::optional<std::uint64_t> bytes);

    // "2GB", "1.5 GB", "500MB", "800kb", "4096" (bytes): binary units, as the ledger shows them.
    // Nothing for anything else, zero and amounts past 1024 TB included.
    static std::optional<std::uint64_t> parseAmount(std::string_view text);
    // An amount as the plan row and the command line show it: "2GB", "1.5GB", "240.25MB" (no
    // trailing zeros, so a plan reads as it was set).
    static std::string amountText(std::uint64_t bytes);

    // What a month used on the cellular link, received and sent, without wrapping.
    static std::uint64_t cellularUse(const MonthFlowData& month);
    // Whole per cent of the limit used, 0 without a plan.
    static int percentUsed(const MonthFlowData& month);

    // After a pass that stored `month` (the current month): the threshold to announce now, 80 or
    // 100, or nothing. Each is announced once per month; a month that jumps past both announces
    // only 100. Remembered in the settings store, so a restart does not repeat an alert.
    static std::optional<int> alertAfterPass(const MonthFlowData& month);
    // The alert's text for a threshold.
    static std::string alertMessage(int threshold, std::uint64_t used, std::uint64_t limit);

    static constexpr const char* limitKey = "CellularDataPlanLimit";
    static constexpr const char* alertMonthKey = "CellularDataPlanAlertMonth";
    static constexpr const char* alertLevelKey = "CellularDataPlanAlertLevel";
    static constexpr int warningPercent = 80;
    static constexpr int fullPercent = 100;
};

} // namespace veltrane
