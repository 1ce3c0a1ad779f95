#include "CoreTestFixture.h"

#include "Platform/AtomicFile.h"
#include "Platform/Sandbox.h"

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
    PlistValue(PlistDictionary{{"ServerUrl", "http://other"}}).writeFile(Sandbox::documentsDirectory() / "Settings.plist");
    EXPECT_EQ(store.string(SettingsKey::ServerUrl), "http://h:8080");

    store.resetForTesting();
    EXPECT_EQ(store.string(SettingsKey::ServerUrl), "http://other");
}

TEST_F(SettingsStoreTest, AFileThatIsNotADictionaryGivesAnEmptyStore)
{
    for (std::string contents : {std::string("not a plist"), PlistValue(PlistArray{"x"}).toXml()}) {
        AtomicFile::write(Sandbox::documentsDirectory() / "Settings.plist", contents);
        SettingsStore::shared().resetForTesting();
        EXPECT_TRUE(SettingsStore::shared().snapshot().empty());
        SettingsStore::shared().setValue("k", PlistValue(1));
        EXPECT_TRUE(SettingsStore::shared().save());
        EXPECT_TRUE(PlistValue::readFile(Sandbox::documentsDirectory() / "Settings.plist")->isDictionary());
    }
}

TEST_F(SettingsStoreTest, ConcurrentReadersWritersAndSavesStayConsistent)
{
    auto& store = SettingsStore::shared();
    std::vector<std::thread> threads;
    for (int worker = 0; worker < 6; ++worker)
        threads.emplace_back([&store, worker] {
            for (int round = 0; round < 200; ++round) {
                std::string key = "key" + std::to_string(worker);
                store.setValue(key, PlistValue(round));
                auto read = store.value(key);
                ASSERT_TRUE(read && read->isInteger());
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
