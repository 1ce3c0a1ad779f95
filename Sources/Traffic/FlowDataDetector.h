#pragma once

#include "Platform/InterfaceClassifier.h"
#include "Platform/InterfaceCounterSource.h"
#include "Platform/PlistValue.h"
#include "Traffic/MonthFlowData.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

// Turns the interface byte counters into monthly totals. It remembers the counter sums of its last
// successful pass (the baselines), adds what they grew by to the current month, keeps every month
// in the ledger file "flowdata.fd", writes the year's summary and posts it to the server. Passes run
// as traffic tasks on the task queue; the traffic screen reads the ledger on the main thread.
class FlowDataDetector {
public:
    // What a detector samples. Tests and the command line stage each part.
    struct Environment {
        std::shared_ptr<const InterfaceCounterSource> counters;
        // Which interfaces are the local network and which the cellular link.
        std::shared_ptr<const InterfaceClassifier> interfaces = std::make_shared<InterfaceClassifier>();
        // The kernel's start time, whole seconds since 1970.
        std::function<std::int64_t()> bootSeconds;
        // The wall clock, whose local date names the month of a pass.
        std::function<std::time_t()> now;

        // The kernel's counters (or the file named by $VELTRANE_COUNTERS_FILE), /proc/stat, time().
        static Environment system();
    };

    // The shared instance, made once (from whichever thread asks first) with the shared environment.
    static FlowDataDetector& detector();
    // Replaces the environment of the shared instance; only before its first use.
    static void setSharedEnvironment(Environment environment);

    // The four counter sums now, from the kernel's interfaces (no key).
    static MonthFlowData getCurrentTotalFlowData();
    // The same from any source: the local-network interfaces count as Wi-Fi, the cellular ones as
    // cellular, the rest (loopback, virtual) not at all.
    static MonthFlowData getCurrentTotalFlowData(
        const InterfaceCounterSource& source, const InterfaceClassifier& interfaces);
    static std::string bytesToAvaiUnit(std::uint32_t bytes);
    // The kernel's start time in whole seconds since 1970, and as a date.
    static std::int64_t uptime();
    static PlistDate bootTime();

    // Runs the start-up steps: boot time, the ledger from its file, the restart check, baselines.
    explicit FlowDataDetector(Environment environment);
    FlowDataDetector(const FlowDataDetector&) = delete;
    FlowDataDetector& operator=(const FlowDataDetector&) = delete;

    // One accounting pass, on a task-queue thread.
    void updateStates();
    // The ledger, newest month first. The copy is the caller's: a pass never changes it underneath.
    std::shared_ptr<const std::vector<MonthFlowData>> recordArray() const;
    // Writes `record` as its month's entry of the year summary; whether the file was written.
    bool saveItemToCurrentYear(const std::string& month, const MonthFlowData& record);
    // Posts the year summary of `month` to the server, asynchronously.
    void postToServer(const std::string& month);
    void sendBeginUpdateNotification();
    void sendEndUpdateNotification();
    // A pass that could not write the ledger ends with this instead of the end notice, so that a
    // screen waiting for the end is not left waiting.
    void sendFailedUpdateNotification();
    // The month's cellular use passed a threshold of the data plan (80 or 100 per cent).
    void sendPlanAlertNotification(int threshold, const MonthFlowData& month);

    PlistDate bootTimeAtStart() const { return _bootTime; }
    std::optional<PlistDate> lastSavedTime() const { return _lastSavedTime; }
    std::uint32_t lastBaseWifiSent() const;
    std::uint32_t lastBaseWifiReceived() const;
    std::uint32_t lastBaseWWANSent() const;
    std::uint32_t lastBaseWWANReceived() const;
    // Posts sent whose completion has not run yet; the command line waits for them.
    std::size_t postsInFlight() const { return _postsInFlight->load(); }

    // The ledger as stored now, without making a detector; an empty list when there is none.
    static std::vector<MonthFlowData> readLedgerFile();
    static std::filesystem::path ledgerPath();
    static std::filesystem::path yearSummaryPath(const std::string& year);
    // The local date of `time` as "yyyy-MM".
    static std::string monthText(std::time_t time);

    static constexpr const char* detectFlowDataNotification = "kDetectFlowDataNotification";
    static constexpr const char* detectFlowDataFailedNotification = "kDetectFlowDataFailedNotification";
    // Posted on the main thread with the threshold, the month, its cellular use and the limit.
    static constexpr const char* planAlertNotification = "kDataPlanAlertNotification";
    static constexpr const char* planAlertThresholdKey = "threshold";
    static constexpr const char* planAlertMonthKey = "month";
    static constexpr const char* planAlertUsedKey = "used";
    static constexpr const char* planAlertLimitKey = "limit";
    static constexpr const char* ledgerFileName = "flowdata.fd";
    static constexpr const char* yearSummaryFormatSuffix = "flowdata.xml";

private:
    void loadLedger();
    void resetBaselinesAfterRestart();
    void readBaselines();
    std::shared_ptr<const std::vector<MonthFlowData>> accountSample(
        const std::string& month, const MonthFlowData& sample);
    void publishLedger(std::shared_ptr<const std::vector<MonthFlowData>> records);
    void moveBaselines(const MonthFlowData& sample);

    Environment _environment;
    PlistDate _bootTime;
    std::optional<PlistDate> _lastSavedTime;

    // Guards the ledger and the baselines. The ledger is replaced whole, so readers keep a
    // consistent copy.
    mutable std::mutex _lock;
    std::shared_ptr<const std::vector<MonthFlowData>> _recordArray;
    std::uint32_t _lastBaseWifiSent = 0;
    std::uint32_t _lastBaseWifiReceived = 0;
    std::uint32_t _lastBaseWWANSent = 0;
    std::uint32_t _lastBaseWWANReceived = 0;

    // Passes never overlap, even when one is run directly beside the task queue.
    std::mutex _passLock;
    // Shared with the completions of posts, which may run after a test's detector is gone.
    std::shared_ptr<std::atomic<std::size_t>> _postsInFlight = std::make_shared<std::atomic<std::size_t>>(0);
};

} // namespace veltrane
