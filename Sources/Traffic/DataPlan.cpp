/*
 * Turns typed amounts into bytes and back, and decides when a month's cellular use deserves an
 * alert. The plan and the last alert given both live in SettingsStore, so the class has no state
 * of its own. After a traffic pass, alertAfterPass compares the use with the limit and with the
 * stored level, and writes the new level before returning it. setLimit wipes that level together
 * with its month.
 */
#include "Traffic/DataPlan.h"

#include "Core/SettingsStore.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>

namespace veltrane {

namespace {

    constexpr std::uint64_t kilobyte = 1024;
    // This is 2 to the power 50, below the 2 to the power 53 up to which a double holds every
    // whole number, so parseAmount loses nothing in its final cast.
    constexpr std::uint64_t largestAmount = kilobyte * kilobyte * kilobyte * kilobyte * kilobyte; // 1024 TB

    std::string_view trimmed(std::string_view text)
    {
        // The cast matters: isspace is undefined for a negative char, which bytes of UTF-8 text
        // can be.
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.remove_suffix(1);
        return text;
    }

    // An empty unit means bytes, so "4096" parses. Nothing is returned for an unknown unit, which
    // parseAmount passes on as a failure.
    std::optional<std::uint64_t> unitFactor(std::string unit)
    {
        for (auto& c : unit)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (unit.empty() || unit == "B")
            return 1;
        if (unit == "K" || unit == "KB")
            return kilobyte;
        if (unit == "M" || unit == "MB")
            return kilobyte * kilobyte;
        if (unit == "G" || unit == "GB")
            return kilobyte * kilobyte * kilobyte;
        if (unit == "T" || unit == "TB")
            return kilobyte * kilobyte * kilobyte * kilobyte;
        return std::nullopt;
    }

    std::int64_t storedLevel(const std::string& month)
    {
        auto& settings = SettingsStore::shared();
        // A level stored for another month counts as 0, so a new month needs no clean-up before it
        // can alert.
        if (settings.string(DataPlan::alertMonthKey).value_or("") != month)
            return 0;
        auto level = settings.value(DataPlan::alertLevelKey);
        return level && level->isInteger() ? level->integer().asSigned() : 0;
    }

} // namespace

std::optional<std::uint64_t> DataPlan::limit()
{
    auto value = SettingsStore::shared().value(limitKey);
    // A zero, negative or non-integer entry counts as no plan, which also keeps percentUsed from
    // dividing by zero.
    if (!value || !value->isInteger() || value->integer().asSigned() <= 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(value->integer().asSigned());
}

bool DataPlan::setLimit(std::optional<std::uint64_t> bytes)
{
    auto& settings = SettingsStore::shared();
    settings.setValue(
        limitKey, bytes ? std::optional<PlistValue>(PlistValue(static_cast<long long>(*bytes))) : std::nullopt);
    // Left in place, an alert already given under the old limit would silence the same threshold
    // of the new one for the rest of the month.
    settings.setValue(alertMonthKey, std::nullopt);
    settings.setValue(alertLevelKey, std::nullopt);
    return settings.save();
}

// Splits the text into a leading number and a unit. "1.5 GB" gives 1.5 and "GB", then 1.5 ×
// 1073741824 = 1610612736. A sign or a leading letter leaves the number empty and fails.
std::optional<std::uint64_t> DataPlan::parseAmount(std::string_view text)
{
    text = trimmed(text);
    std::size_t numberEnd = 0;
    while (numberEnd < text.size()
        && (std::isdigit(static_cast<unsigned char>(text[numberEnd])) || text[numberEnd] == '.'))
        ++numberEnd;
    if (numberEnd == 0)
        return std::nullopt;
    double number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + numberEnd, number);
    // from_chars stops at the second dot of "1.2.3", so the end check rejects what the scan above
    // let through.
    if (error != std::errc() || end != text.data() + numberEnd || !std::isfinite(number) || number <= 0)
        return std::nullopt;
    auto factor = unitFactor(std::string(trimmed(text.substr(numberEnd))));
    if (!factor)
        return std::nullopt;
    double bytes = std::round(number * static_cast<double>(*factor));
    // Checked after rounding: "0.5" rounds to 1 byte and passes, "0.4" rounds to 0 and fails.
    if (bytes < 1 || bytes > static_cast<double>(largestAmount))
        return std::nullopt;
    return static_cast<std::uint64_t>(bytes);
}

namespace {

    // "2.000" reads as a measurement to three places; "2" is what the person typed.
    std::string withoutTrailingZeros(std::string number)
    {
        // Without a decimal point the zeros are part of the value: "100" would otherwise become
        // "1".
        if (number.find('.') == std::string::npos)
            return number;
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.')
            number.pop_back();
        return number;
    }

} // namespace

// Larger units get more decimals: 1536 gives "1.5KB" and 251920384 gives "240.25MB".
std::string DataPlan::amountText(std::uint64_t bytes)
{
    constexpr double kb = 1024.0, mb = kb * 1024, gb = mb * 1024, tb = gb * 1024;
    double count = static_cast<double>(bytes);
    if (count < kb)
        return fmt::format("{}B", bytes);
    if (count < mb)
        return withoutTrailingZeros(fmt::format("{:.1f}", count / kb)) + "KB";
    if (count < gb)
        return withoutTrailingZeros(fmt::format("{:.2f}", count / mb)) + "MB";
    if (count < tb)
        return withoutTrailingZeros(fmt::format("{:.3f}", count / gb)) + "GB";
    return withoutTrailingZeros(fmt::format("{:.3f}", count / tb)) + "TB";
}

std::uint64_t DataPlan::cellularUse(const MonthFlowData& month)
{
    // Widening the first operand makes the sum 64-bit: 3000000000 + 2000000000 stays 5000000000
    // instead of wrapping to 705032704.
    return static_cast<std::uint64_t>(month.WWANReceived()) + month.WWANSent();
}

int DataPlan::percentUsed(const MonthFlowData& month)
{
    auto plan = limit();
    if (!plan)
        return 0;
    // The division rounds down, so 999 of 1000 bytes is 99 and 100 appears no sooner than the
    // limit is reached. The cap of 1000 is applied before the narrowing to int.
    return static_cast<int>(std::min<std::uint64_t>(cellularUse(month) * 100 / *plan, 1000));
}

std::optional<int> DataPlan::alertAfterPass(const MonthFlowData& month)
{
    auto plan = limit();
    if (!plan)
        return std::nullopt;
    std::uint64_t used = cellularUse(month);
    // Compared in whole bytes: 80 % of the limit, rounded up, is the first byte that warns.
    int reached = used >= *plan ? fullPercent : (used * 100 >= *plan * warningPercent ? warningPercent : 0);
    // After 80 has been stored, a later 80 is held back while 100 still gets through; after 100
    // nothing more is announced that month.
    if (reached == 0 || reached <= storedLevel(month.key()))
        return std::nullopt;
    auto& settings = SettingsStore::shared();
    settings.setValue(alertMonthKey, PlistValue(month.key()));
    settings.setValue(alertLevelKey, PlistValue(static_cast<long long>(reached)));
    settings.save();
    return reached;
}

// Names the threshold passed, not the exact share: 1.7GB of a 2GB plan, which is 85 %, still reads
// 80%.
std::string DataPlan::alertMessage(int threshold, std::uint64_t used, std::uint64_t limit)
{
    return "本月蜂窝数据已用" + amountText(used) + "，已达套餐" + amountText(limit) + "的" + std::to_string(threshold)
        + "%";
}

} // namespace veltrane
