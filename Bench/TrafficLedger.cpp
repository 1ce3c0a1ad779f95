// What the ledger costs as it grows: one record a month, never pruned.
#include "Core/SettingsStore.h"
#include "Support/TemporaryHome.h"
#include "Traffic/FlowDataArchive.h"
#include "Traffic/FlowDataDetector.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

namespace {

using namespace veltrane;

// Records run backwards from December 2030: index 0 is "2030-12", 11 is "2030-01", 12 is
// "2029-12". The amounts are multiples of the index, so they differ between records; even at index
// 1199 the largest product, 1558351091, fits 32 bits.
std::vector<MonthFlowData> ledgerOf(std::int64_t months)
{
    std::vector<MonthFlowData> records;
    for (std::int64_t index = 0; index < months; ++index) {
        auto month = static_cast<std::uint32_t>(index);
        records.emplace_back(fmt::format("{:04}-{:02}", 2030 - index / 12, 12 - index % 12), month * 7919u,
            month * 104729u, month * 31u, month * 1299709u);
    }
    return records;
}

// The records are made before the loop; each iteration pays for building the archive and for
// turning it into binary.
void encodeLedger(benchmark::State& state)
{
    auto records = ledgerOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(FlowDataArchive::archive(records).toBinary());
}
BENCHMARK(encodeLedger)->Arg(12)->Arg(120)->Arg(1200);

// Encoding is done once up front, so only the reading back is timed.
void decodeLedger(benchmark::State& state)
{
    auto bytes = FlowDataArchive::archive(ledgerOf(state.range(0))).toBinary();
    for (auto _ : state)
        benchmark::DoNotOptimize(FlowDataArchive::unarchive(bytes));
}
BENCHMARK(decodeLedger)->Arg(12)->Arg(120)->Arg(1200);

// Gives the same counters at each call, so a pass after the first finds no traffic added since the
// one before.
class FixedCounters final : public InterfaceCounterSource {
public:
    std::optional<std::vector<InterfaceCounter>> interfaceCounters() const override
    {
        return std::vector<InterfaceCounter> { { "en0", 1000, 2000 }, { "pdp_ip0", 30, 40 } };
    }
};

// A whole pass on a ten-year ledger: sample, account, atomic ledger write, baselines, summary.
void passOnTenYears(benchmark::State& state)
{
    // The temporary home must stand before the ledger's path is asked for and the file written.
    testsupport::TemporaryHome home;
    SettingsStore::shared().resetForTesting();
    // 120 months reach from "2030-12" back to "2021-01". The fixed clock below lies in the newest
    // of them, so the pass's month already has a record.
    FlowDataArchive::archive(ledgerOf(120)).writeFile(FlowDataDetector::ledgerPath(), PlistValue::Format::Binary);
    FlowDataDetector::Environment environment;
    environment.counters = std::make_shared<FixedCounters>();
    environment.bootSeconds = [] { return std::int64_t { 0 }; };
    environment.now = [] { return std::time_t { 1924000000 }; }; // December 2030
    FlowDataDetector detector(environment);
    for (auto _ : state)
        detector.updateStates();
    SettingsStore::shared().resetForTesting();
}
BENCHMARK(passOnTenYears)->Unit(benchmark::kMillisecond);

} // namespace
