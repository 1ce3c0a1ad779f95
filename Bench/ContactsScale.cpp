// Address books at scale, end to end as a user runs them: `veltrane-cli contacts backup` of 10,000
// and of 20,000 persons and `contacts restore` of 10,000 onto an empty book, against a loopback
// development server. The figures come side by side in one run, with the 20k/10k ratio. Each
// figure is the best of three runs (the machine is shared; the best run is the one least disturbed).
#include "BuildPaths.h"
#include "Contacts/ContactsDetector.h"
#include "Platform/AddressBook.h"

#include "Support/DevServerProcess.h"
#include "Support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

using namespace veltrane;

namespace {

constexpr int kRuns = 3;

AddressBookPerson samplePerson(int index)
{
    AddressBookPerson person;
    person.setValue(kABPersonFirstNameProperty, PlistValue("名" + std::to_string(index)));
    person.setValue(kABPersonLastNameProperty, PlistValue("姓"));
    person.setValue(kABPersonOrganizationProperty, PlistValue("Veltrane"));
    person.setValue(kABPersonNoteProperty, PlistValue("同事 " + std::to_string(index)));
    person.setEntries(kABPersonPhoneProperty,
        { { kABPersonPhoneMobileLabel, PlistValue("138" + std::to_string(10000000 + index)) } });
    person.setEntries(
        kABPersonEmailProperty, { { kABWorkLabel, PlistValue("p" + std::to_string(index) + "@example.org") } });
    person.setEntries(kABPersonAddressProperty,
        { { kABHomeLabel,
            PlistValue(PlistDictionary { { kABPersonAddressStreetKey, "长安街 " + std::to_string(index) + " 号" },
                { kABPersonAddressCityKey, "北京" } }) } });
    return person;
}

void fillBook(const std::filesystem::path& home, int count)
{
    auto book = AddressBook::open(home / "Library" / "AddressBook.sqlite");
    book->performChanges([&] {
        for (int index = 0; index < count; ++index)
            book->addPerson(samplePerson(index));
        return true;
    });
}

void emptyBook(const std::filesystem::path& home)
{
    for (const char* suffix : { "", "-wal", "-shm" })
        std::filesystem::remove(home / "Library" / (std::string("AddressBook.sqlite") + suffix));
}

// Seconds the command took, or a negative number when it failed.
double runCli(const std::vector<std::string>& arguments)
{
    std::string program = std::string(VELTRANE_BINARY_DIR) + "/Sources/App/veltrane-cli";
    std::vector<std::string> argv { program };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (auto& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = -1;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, pointers.data(), environ) == 0)
        ::waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

struct Home {
    testsupport::TemporaryHome folder;
    std::string path() const { return folder.path().string(); }
};

void joinServer(const Home& home, const std::string& serverUrl)
{
    runCli({ "--home", home.path(), "settings", "set", "ServerUrl", serverUrl });
}

// The best of kRuns first backups (the snapshot removed before each, so every person is posted).
double bestBackup(const Home& home)
{
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        std::filesystem::remove(home.folder.documents() / ContactsDetector::snapshotFileName);
        double seconds = runCli({ "--home", home.path(), "contacts", "backup" });
        if (seconds < 0)
            return -1;
        best = std::min(best, seconds);
    }
    return best;
}

// The best of kRuns restores onto an emptied book (the server renumbers by the id map each time,
// so every run adds everyone again).
double bestRestore(const Home& home)
{
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        emptyBook(home.folder.path());
        double seconds = runCli({ "--home", home.path(), "contacts", "restore" });
        if (seconds < 0)
            return -1;
        best = std::min(best, seconds);
    }
    return best;
}

void BM_ContactsEndToEnd(benchmark::State& state)
{
    Home small, large;
    fillBook(small.folder.path(), 10000);
    fillBook(large.folder.path(), 20000);
    testsupport::TemporaryHome serverHome;
    testsupport::DevServerProcess server;
    server.start(serverHome.path() / "server");
    joinServer(small, server.baseUrl());
    joinServer(large, server.baseUrl());

    for (auto _ : state) {
        double backup10k = bestBackup(small);
        double backup20k = bestBackup(large);
        double restore10k = bestRestore(small);
        if (backup10k < 0 || backup20k < 0 || restore10k < 0) {
            state.SkipWithError("a command failed");
            return;
        }
        state.SetIterationTime(backup10k);
        state.counters["backup_10k_ms"] = backup10k * 1000;
        state.counters["backup_20k_ms"] = backup20k * 1000;
        state.counters["backup_20k_over_10k"] = backup20k / backup10k;
        state.counters["restore_10k_ms"] = restore10k * 1000;
    }
}
BENCHMARK(BM_ContactsEndToEnd)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
