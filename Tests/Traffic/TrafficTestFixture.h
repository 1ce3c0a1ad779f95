#pragma once

#include "Core/SettingsStore.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Support/StagedNetClass.h"
#include "Support/TemporaryHome.h"
#include "Traffic/FlowDataArchive.h"
#include "Traffic/FlowDataDetector.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <mutex>
#include <ostream>

namespace veltrane {

// Failures show the month and its four counters instead of the record's bytes.
inline void PrintTo(const MonthFlowData& record, std::ostream* out)
{
    *out << "{" << record.key() << " wifi " << record.wifiSent() << "/" << record.wifiReceived() << " WWAN "
         << record.WWANSent() << "/" << record.WWANReceived() << " (sent/received)}";
}

} // namespace veltrane

namespace veltrane::testsupport {

// Interface counters a test sets by hand; "fails" stands for a getifaddrs failure.
class StagedCounters final : public InterfaceCounterSource {
public:
    void set(std::vector<InterfaceCounter> counters)
    {
        std::lock_guard guard(_lock);
        _counters = std::move(counters);
    }
    // Wi-Fi sums on en0, cellular sums on pdp_ip0.
    void setSums(std::uint32_t wifiSent, std::uint32_t wifiReceived, std::uint32_t WWANSent, std::uint32_t WWANReceived)
    {
        set({ { "en0", wifiSent, wifiReceived }, { "pdp_ip0", WWANSent, WWANReceived } });
    }
    void setAll(std::uint32_t bytes) { setSums(bytes, bytes, bytes, bytes); }
    void fail()
    {
        std::lock_guard guard(_lock);
        _counters.reset();
    }
    std::optional<std::vector<InterfaceCounter>> interfaceCounters() const override
    {
        std::lock_guard guard(_lock);
        return _counters;
    }

private:
    mutable std::mutex _lock;
    std::optional<std::vector<InterfaceCounter>> _counters = std::vector<InterfaceCounter>();
};

// Noon UTC of a day in the middle of a month, so that any local time zone sees the same month.
inline std::time_t middleOf(int year, int month)
{
    std::tm date {};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = 15;
    date.tm_hour = 12;
    return ::timegm(&date);
}

inline MonthFlowData allCounters(std::string key, std::uint32_t bytes)
{
    return MonthFlowData(std::move(key), bytes, bytes, bytes, bytes);
}

// A fresh home, settings store and main loop per test, a staged counters source, boot time and
// wall clock, and the traffic notifications as they were delivered (true: with user information).
class TrafficTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().bindToCurrentThread();
        RunLoop::main().reset();
        SettingsStore::shared().resetForTesting();
        Log::clearRecentLines();
        _observation = NotificationCenter::defaultCenter().addObserver(
            FlowDataDetector::detectFlowDataNotification, [this](const Notification& notification) {
                _notifications.push_back(notification.userInfo.has_value());
                if (notification.userInfo) {
                    EXPECT_TRUE(notification.userInfo->empty());
                }
            });
    }

    void TearDown() override
    {
        RunLoop::main().reset();
        SettingsStore::shared().resetForTesting();
    }

    FlowDataDetector::Environment environment()
    {
        FlowDataDetector::Environment staged;
        staged.counters = _counters;
        staged.interfaces = std::make_shared<InterfaceClassifier>(_net.root());
        staged.bootSeconds = [this] { return _bootSeconds; };
        staged.now = [this] { return _now; };
        return staged;
    }

    std::unique_ptr<FlowDataDetector> makeDetector() { return std::make_unique<FlowDataDetector>(environment()); }

    // A ledger file as an earlier run left it, last written at `modified` (seconds since 1970).
    void writeLedger(const std::vector<MonthFlowData>& records, std::int64_t modified)
    {
        ASSERT_TRUE(
            FlowDataArchive::archive(records).writeFile(FlowDataDetector::ledgerPath(), PlistValue::Format::Binary));
        setModificationTime(FlowDataDetector::ledgerPath(), modified);
    }

    static void setModificationTime(const std::filesystem::path& path, std::int64_t seconds)
    {
        timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    static void storeBaselines(std::uint32_t bytes)
    {
        auto& settings = SettingsStore::shared();
        for (const char* key : { SettingsKey::LastBaseWifiSent, SettingsKey::LastBaseWifiReceived,
                 SettingsKey::LastBaseWWANSent, SettingsKey::LastBaseWWANReceived })
            settings.setValue(key, PlistValue(bytes));
        ASSERT_TRUE(settings.save());
    }

    // The baselines as saved in "Settings.plist" on disk, read afresh.
    static std::vector<std::uint64_t> savedBaselines()
    {
        SettingsStore::shared().resetForTesting();
        std::vector<std::uint64_t> values;
        for (const char* key : { SettingsKey::LastBaseWifiSent, SettingsKey::LastBaseWifiReceived,
                 SettingsKey::LastBaseWWANSent, SettingsKey::LastBaseWWANReceived }) {
            auto value = SettingsStore::shared().value(key);
            values.push_back(value && value->isInteger() ? value->integer().bits : 999999999999ull);
        }
        return values;
    }

    static std::vector<std::uint32_t> baselinesOf(const FlowDataDetector& detector)
    {
        return { detector.lastBaseWifiSent(), detector.lastBaseWifiReceived(), detector.lastBaseWWANSent(),
            detector.lastBaseWWANReceived() };
    }

    std::vector<bool> deliveredNotifications()
    {
        RunLoop::main().runPending();
        return _notifications;
    }

    TemporaryHome _home;
    // The machine's interfaces as the kernel describes them; none unless a test stages some.
    StagedNetClass _net { _home.path() / "sys-class-net" };
    std::shared_ptr<StagedCounters> _counters = std::make_shared<StagedCounters>();
    std::int64_t _bootSeconds = 1'000'000;
    std::time_t _now = middleOf(2025, 3);
    NotificationCenter::Token _observation;
    std::vector<bool> _notifications;
};

} // namespace veltrane::testsupport
