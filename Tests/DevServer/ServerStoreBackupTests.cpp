// The store's backup versions: how a new version is made from the latest one.
#include "DevServer/ServerStore.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace veltrane;
using namespace veltrane::devserver;

namespace {

BackupUpload uploadOf(long long id)
{
    BackupUpload upload;
    upload.content.push_back(PlistValue(PlistDictionary { { "200", PlistValue(id) }, { "100", "NEW" } }));
    return upload;
}

std::vector<long long> idsOf(const PlistArray& records)
{
    std::vector<long long> ids;
    for (const auto& record : records)
        ids.push_back(*AddressBookBackup::recordId(record));
    return ids;
}

} // namespace

// The route reads the latest state beside the upload's parse; an upload of the same device that
// lands in between must not be lost by applying the new one to the older state.
TEST(ServerStoreBackups, AStateReadBeforeAnotherUploadLandedIsReadAgain)
{
    testsupport::TemporaryHome home;
    ServerStore store(home.path());
    EXPECT_EQ(store.storeBackup("device", uploadOf(1)), "v1");
    auto readEarly = store.latestBackup("device");
    EXPECT_EQ(store.storeBackup("device", uploadOf(2)), "v2");

    auto stored = store.storeBackup("device", uploadOf(3), std::move(readEarly));

    EXPECT_EQ(stored, "v3");
    auto latest = store.latestBackup("device");
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->versionId, "v3");
    EXPECT_EQ(latest->personCount, 3);
    EXPECT_EQ(idsOf(latest->records), (std::vector<long long> { 1, 2, 3 }));
}

// An id map renumbers its own device's latest state, whether the store still holds that state
// parsed (it wrote it last), holds another device's, or has been opened afresh.
TEST(ServerStoreBackups, AnIdMapRenumbersItsDevicesLatestState)
{
    testsupport::TemporaryHome home;
    auto idsOfLatest = [&](ServerStore& store, const std::string& udid) {
        auto latest = store.latestBackup(udid);
        return latest ? idsOf(latest->records) : std::vector<long long> {};
    };
    {
        ServerStore store(home.path());
        store.storeBackup("a", uploadOf(1));
        store.storeBackup("a", uploadOf(2));
        store.storeBackup("b", uploadOf(1));

        store.storeIdMap("a", { { 1, 10 } }, "{}");
        EXPECT_EQ(idsOfLatest(store, "a"), (std::vector<long long> { 2, 10 }));
        store.storeIdMap("a", { { 10, 20 } }, "{}");
        EXPECT_EQ(idsOfLatest(store, "a"), (std::vector<long long> { 2, 20 }));
        store.storeIdMap("b", { { 1, 5 } }, "{}");
        EXPECT_EQ(idsOfLatest(store, "b"), (std::vector<long long> { 5 }));
        store.storeBackup("b", uploadOf(6));
        store.storeIdMap("a", { { 2, 7 } }, "{}");
        EXPECT_EQ(idsOfLatest(store, "a"), (std::vector<long long> { 7, 20 }));
        EXPECT_EQ(idsOfLatest(store, "b"), (std::vector<long long> { 5, 6 }));
    }
    ServerStore reopened(home.path());
    reopened.storeIdMap("b", { { 6, 8 } }, "{}");
    EXPECT_EQ(idsOfLatest(reopened, "b"), (std::vector<long long> { 5, 8 }));
}
