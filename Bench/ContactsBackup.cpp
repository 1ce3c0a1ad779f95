// The contacts engine at scale: a whole backup of 10,000 persons against the development server,
// and the comparison walk alone for growing address books (its cost must grow linearly).
#include "Contacts/ContactRecord.h"
#include "Contacts/ContactsDetector.h"
#include "Core/SettingsStore.h"
#include "Platform/AddressBook.h"
#include "Platform/RunLoop.h"

#include "Support/DevServerProcess.h"
#include "Support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

using namespace veltrane;

namespace {

// The result depends on the index alone, so two calls with one index give equal persons. The name,
// phone and e-mail carry the index: 7 gives the number 13810000007, always eleven digits in the
// ranges used here.
AddressBookPerson samplePerson(int index)
{
    AddressBookPerson person;
    person.setValue(kABPersonFirstNameProperty, PlistValue("名" + std::to_string(index)));
    person.setValue(kABPersonLastNameProperty, PlistValue("姓"));
    person.setValue(kABPersonOrganizationProperty, PlistValue("Veltrane"));
    person.setEntries(kABPersonPhoneProperty,
        { { kABPersonPhoneMobileLabel, PlistValue("138" + std::to_string(10000000 + index)) } });
    person.setEntries(
        kABPersonEmailProperty, { { kABWorkLabel, PlistValue("p" + std::to_string(index) + "@example.org") } });
    person.setEntries(kABPersonAddressProperty,
        { { kABHomeLabel, PlistValue(PlistDictionary { { kABPersonAddressCityKey, "北京" } }) } });
    return person;
}

// Drops the progress posts a run left on the main loop.
void drainMainLoop()
{
    RunLoop::main().runPending();
}

void BM_BackupOfTenThousandPersons(benchmark::State& state)
{
    // This thread runs the main loop's pending work by hand in drainMainLoop, so it is bound
    // first.
    RunLoop::main().bindToCurrentThread();
    testsupport::TemporaryHome home;
    SettingsStore::shared().resetForTesting();
    {
        // The inner scope lets go of this handle before the engine starts on the same book.
        auto book = AddressBook::open();
        for (int index = 0; index < 10000; ++index)
            book->addPerson(samplePerson(index));
    }
    testsupport::DevServerProcess server;
    server.start(home.path() / "server");
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(server.baseUrl()));
    const auto snapshot = home.documents() / ContactsDetector::snapshotFileName;

    ContactsDetector engine;
    for (auto _ : state) {
        // Removing the snapshot and draining the last run's posts are preparation and stay out of
        // the measured time.
        state.PauseTiming();
        std::filesystem::remove(snapshot); // every run is a first backup: all 10,000 posted
        drainMainLoop();
        state.ResumeTiming();
        auto result = engine.checkChangesAndPost();
        // A dictionary is the sign of success. Anything else stops the benchmark with the error's
        // description, or a general text when there is no error object.
        if (!result.isDictionary())
            state.SkipWithError(result.error() ? result.error()->description.c_str() : "backup failed");
    }
    // The last run's posts are drained before the settings they may look at are reset. The reset
    // also keeps this server's address from later benchmarks in the process.
    drainMainLoop();
    SettingsStore::shared().resetForTesting();
}
BENCHMARK(BM_BackupOfTenThousandPersons)->Unit(benchmark::kMillisecond)->Iterations(5);

// Builds records as the engine compares them, with ids from 1 to count and one modification date
// for all. Two calls with different dates thus differ in that date for the ids they share.
PlistArray records(int count, double modified)
{
    PlistArray list;
    list.reserve(count);
    for (int index = 0; index < count; ++index) {
        auto person = samplePerson(index);
        person.setRecordId(index + 1);
        person.setValue(kABPersonModificationDateProperty, PlistValue(PlistDate { modified }));
        list.emplace_back(ContactRecord::fromPerson(person));
    }
    return list;
}

// One person in ten edited, one in twenty deleted, one in twenty new.
void BM_ComparisonWalk(benchmark::State& state)
{
    RunLoop::main().bindToCurrentThread();
    const int count = static_cast<int>(state.range(0));
    auto snapshot = records(count, 1700000000);
    PlistArray current;
    for (int index = 0; index < count; ++index) {
        // Leaves out 3, 23, 43 and so on as deleted. The edited ones are 5, 15, 25, so no person
        // is both. For 5000 that makes 250 deleted, 500 edited and 250 added, and the current list
        // keeps its length of 5000.
        if (index % 20 == 3)
            continue;
        current.push_back(snapshot[index]);
        // An edit is nothing but a modification date 100 seconds later; the other fields stay
        // equal.
        if (index % 10 == 5)
            current.back().dictionary().set(
                ContactRecord::keyOf(kABPersonModificationDateProperty), PlistValue(PlistDate { 1700000100 }));
    }
    auto added = records(count / 20, 1700000200);
    for (auto& record : added) {
        // records() numbers from 1 again, so the new persons are moved past the old ids: for a
        // count of 5000 they become 5001 to 5250. Without the shift they would pass for existing
        // persons.
        record.dictionary().set(
            ContactRecord::recordIdKey, PlistValue(count + ContactRecord::recordId(record.dictionary()).value_or(0)));
        current.push_back(record);
    }
    // The snapshot is moved from here on and must not be read again.
    std::optional<PlistArray> lastPost = std::move(snapshot);

    for (auto _ : state) {
        PlistDictionary changes;
        auto upload = ContactsDetector::changedContacts(current, lastPost, changes);
        benchmark::DoNotOptimize(upload);
        // Posts left by the walk are run off the clock, so they neither pile up over the
        // iterations nor count as walking time.
        state.PauseTiming();
        drainMainLoop();
        state.ResumeTiming();
    }
    // Hands the size to the linear fit asked for in the registration, which needs several sizes to
    // work with.
    state.SetComplexityN(count);
}
BENCHMARK(BM_ComparisonWalk)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The walk of 10,000 and of 20,000 persons side by side (best of 20 each): linear is a ratio near 2.
double bestWalkSeconds(int count)
{
    PlistArray current;
    std::optional<PlistArray> lastPost;
    {
        auto snapshot = records(count, 1700000000);
        for (int index = 0; index < count; ++index) {
            current.push_back(snapshot[index]);
            // This walk has edits only. Both lists hold the same ids, unlike those of
            // BM_ComparisonWalk.
            if (index % 10 == 5)
                current.back().dictionary().set(
                    ContactRecord::keyOf(kABPersonModificationDateProperty), PlistValue(PlistDate { 1700000100 }));
        }
        lastPost = std::move(snapshot);
    }
    // Larger than any real run, so the first measurement replaces it.
    double best = 1e9;
    for (int run = 0; run < 20; ++run) {
        auto started = std::chrono::steady_clock::now();
        PlistDictionary changes;
        auto upload = ContactsDetector::changedContacts(current, lastPost, changes);
        benchmark::DoNotOptimize(upload);
        // The clock is read before the drain, which therefore does not count. Taking the minimum
        // drops runs that other work on the machine slowed down.
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        drainMainLoop();
    }
    return best;
}

void BM_ComparisonWalkRatio(benchmark::State& state)
{
    RunLoop::main().bindToCurrentThread();
    for (auto _ : state) {
        double small = bestWalkSeconds(10000);
        double large = bestWalkSeconds(20000);
        // The reported time is the smaller walk alone; the comparison is in the counters. Walks of
        // 12 ms and 24 ms would give a ratio of 2.
        state.SetIterationTime(small);
        state.counters["walk_10k_ms"] = small * 1000;
        state.counters["walk_20k_ms"] = large * 1000;
        state.counters["walk_20k_over_10k"] = large / small;
    }
}
// One iteration is enough, as bestWalkSeconds repeats each walk 20 times itself.
BENCHMARK(BM_ComparisonWalkRatio)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
