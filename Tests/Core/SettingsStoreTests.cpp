/*
 * Tests the shared settings store, which holds one dictionary in memory and writes it to
 * Settings.plist in the documents folder through save(). Values set by one caller are visible at
 * once, before any save. The store is one object for the whole process, so resetForTesting()
 * stands in for a restart: the next access reads the file again.
 */
#include "CoreTestFixture.h"

#include "Platform/AtomicFile.h"
#include "Platform/Sandbox.h"

#include <fstream>
#include <iterator>
#include <thread>

using namespace veltrane;
using veltrane::testsupport::CoreTest;

using SettingsStoreTest = CoreTest;

TEST_F(SettingsStoreTest, StartsEmptyAndUnsavedValuesAreSeenAtOnce)
{
    auto& store = SettingsStore::shared();
    EXPECT_FALSE(store.value(SettingsKey::ServerUrl));
    EXPECT_FALSE(store.exists());
    store.setValue(SettingsKey::CodeKey, PlistValue(""));
    // An empty string is a value of its own, different from an absent key; setting nullopt is what
    // removes the key.
    EXPECT_EQ(store.string(SettingsKey::CodeKey), "");
    store.setValue(SettingsKey::CodeKey, std::nullopt);
    EXPECT_FALSE(store.value(SettingsKey::CodeKey));
}

TEST_F(SettingsStoreTest, SaveWritesTheWholeDictionaryAndTheFileIsReadOnce)
{
    auto& store = SettingsStore::shared();
    store.setValue(SettingsKey::ServerUrl, PlistValue("http://h:8080"));
    store.setValue(SettingsKey::WizardDone, PlistValue(true));
    store.setValue(SettingsKey::LastBaseWifiSent, PlistValue(4294967295u));
    ASSERT_TRUE(store.save());
    EXPECT_TRUE(store.exists());

    // Another writer changes the file: the running store never reads it again.
    PlistValue(PlistDictionary { { "ServerUrl", "http://other" } })
        .writeFile(Sandbox::documentsDirectory() / "Settings.plist");
    EXPECT_EQ(store.string(SettingsKey::ServerUrl), "http://h:8080");

    // The reset drops the values in memory, so the next lookup loads what the other writer left.
    store.resetForTesting();
    EXPECT_EQ(store.string(SettingsKey::ServerUrl), "http://other");
}

TEST_F(SettingsStoreTest, AnUnreadableFileLeavesTheStoreEmptyAndIsMovedAsideByTheFirstSave)
{
    const std::string joined
        = PlistValue(PlistDictionary { { "ServerUrl", "http://h:1" }, { "CodeKey", "C" } }).toXml();
    const auto path = Sandbox::documentsDirectory() / "Settings.plist";
    // Three ways to be unreadable: no property list at all, a valid one whose root is an array,
    // and a valid dictionary cut off after 90 bytes.
    for (std::string contents :
        { std::string("not a plist"), PlistValue(PlistArray { "x" }).toXml(), joined.substr(0, 90) }) {
        // Clears the files of the round before, moved copies included, so that the count of one
        // below holds for each round.
        for (const auto& entry : std::filesystem::directory_iterator(Sandbox::documentsDirectory()))
            std::filesystem::remove(entry.path());
        AtomicFile::write(path, contents);
        auto& store = SettingsStore::shared();
        // Comes after the write, so that the store loads these contents and not the values it
        // still holds from the last round.
        store.resetForTesting();
        EXPECT_TRUE(store.snapshot().empty());
        EXPECT_TRUE(store.isUnreadable());
        EXPECT_FALSE(store.exists()) << "an unreadable store is no joined device";

        // What a traffic pass does: one key and a save.
        store.setValue(SettingsKey::LastBaseWifiSent, PlistValue(1u));
        EXPECT_TRUE(store.save());
        EXPECT_FALSE(store.isUnreadable());
        // The new file holds just the key set since; the old contents are not merged in and
        // survive only in the moved copy.
        EXPECT_EQ(PlistValue::readFile(path), PlistValue(PlistDictionary { { "LastBaseWifiSent", 1u } }));
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(Sandbox::documentsDirectory()))
            if (entry.path().filename().string().starts_with("Settings.plist.unreadable-"))
                aside.push_back(entry.path().string());
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream kept(aside.front(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), contents);
    }
}

TEST_F(SettingsStoreTest, ConcurrentReadersWritersAndSavesStayConsistent)
{
    auto& store = SettingsStore::shared();
    std::vector<std::thread> threads;
    // Each worker has a key of its own, so its value can be predicted although all six share the
    // store and save it at the same time.
    for (int worker = 0; worker < 6; ++worker)
        threads.emplace_back([&store, worker] {
            for (int round = 0; round < 200; ++round) {
                std::string key = "key" + std::to_string(worker);
                store.setValue(key, PlistValue(round));
                auto read = store.value(key);
                // A failed ASSERT leaves only the lambda, so the threads can still be joined.
                ASSERT_TRUE(read && read->isInteger());
                // Saves fall in rounds 0, 50, 100 and 150. A worker's last value, 199, is certain
                // to be on disk only after the save that follows the joins.
                if (round % 50 == 0)
                    store.save();
            }
        });
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(store.save());
    store.resetForTesting();
    for (int worker = 0; worker < 6; ++worker)
        EXPECT_EQ(store.value("key" + std::to_string(worker))->integer().asSigned(), 199);
}
