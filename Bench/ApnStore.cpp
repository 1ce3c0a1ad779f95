// How long a list screen waits for its records, and a save for its profile.
#include "APNSwitch/ApnStore.h"
#include "APNSwitch/ProfilePublisher.h"

#include "Support/TemporaryHome.h"

#include <benchmark/benchmark.h>

using namespace veltrane;

static void BM_ApnLoadList(benchmark::State& state)
{
    testsupport::TemporaryHome home;
    ProfilePublisher publisher;
    ApnStore store(home.documents(), ProfileGenerator(), publisher);
    // The index goes into the apn and so into the file name, "apn0" to "apn9" for an argument of
    // 10, which keeps the records from sharing one file. The writing stays outside the timed loop.
    for (int index = 0; index < state.range(0); ++index)
        store.writeFile(
            ApnInfo { "record " + std::to_string(index), "apn" + std::to_string(index), "u", "p", "NO", "", "0" }
                .recordText(),
            ApnStore::recordFileName(ApnListKind::Intranet, "apn" + std::to_string(index)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.readApnInfoForTable(ApnListKind::Intranet));
}
BENCHMARK(BM_ApnLoadList)->Arg(10)->Arg(200);

static void BM_ApnProfileText(benchmark::State& state)
{
    // Fetched once, ahead of the loop, so that only the filling of the template is timed.
    auto profileTemplate = ProfileGenerator().templateText().value_or("");
    // The password holds &, < and >, which have a meaning of their own in XML text.
    ApnInfo record { "Office", "corp.example", "me", "p&ss<1>", "NO", "proxy.example", "8080" };
    for (auto _ : state)
        benchmark::DoNotOptimize(ProfileGenerator::profileText(profileTemplate, record));
}
BENCHMARK(BM_ApnProfileText);
