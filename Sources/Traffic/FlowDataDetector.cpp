/*
 * Keeps a monthly ledger of traffic from interface counters that restart with the kernel. A pass
 * in updateStates samples the counters, adds their growth since the stored baselines to the
 * month's record, writes the ledger, and only then publishes it and moves the baselines. After
 * that it announces the result, checks the data plan and posts the year's summary. _passLock keeps
 * passes from overlapping, while _lock guards the record array and baselines that readers may ask
 * for meanwhile. Notifications are handed to the main run loop.
 */
#include "Traffic/FlowDataDetector.h"

#include "Core/DataLoader.h"
#include "Core/SettingsStore.h"
#include "Core/TaskHelper.h"
#include "Platform/BootTime.h"
#include "Platform/FileInterfaceCounters.h"
#include "Platform/HttpClient.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/Sandbox.h"
#include "Platform/SystemInterfaceCounters.h"
#include "Traffic/DataPlan.h"
#include "Traffic/FlowDataArchive.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace veltrane {

namespace {

    // Guards the optional below, which setSharedEnvironment writes and the first detector() call
    // reads.
    std::mutex sharedEnvironmentLock;
    std::optional<FlowDataDetector::Environment>& sharedEnvironment()
    {
        // A function-local static is built on first use, so it is ready even when another file's
        // static initializer calls in.
        static std::optional<FlowDataDetector::Environment> environment;
        return environment;
    }

    // The modification time of a regular file, to the nanosecond; nothing when there is no such file.
    std::optional<PlistDate> modificationTime(const std::filesystem::path& path)
    {
        struct stat status { };
        // Something other than a regular file at the path counts as no file, so the ledger is then
        // treated as absent.
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            return std::nullopt;
        return PlistDate { static_cast<double>(status.st_mtim.tv_sec)
            + static_cast<double>(status.st_mtim.tv_nsec) / 1e9 };
    }

    std::optional<std::string> fileBytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        // The extra parentheses keep this from being parsed as a function declaration. An empty
        // file gives an empty string, not nothing.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad())
            return std::nullopt;
        return bytes;
    }

    std::uint32_t storedBaseline(const char* key)
    {
        auto value = SettingsStore::shared().value(key);
        // A missing or non-integer entry reads as 0, as on a first run; the next pass then counts
        // the counters from zero.
        return value && value->isInteger() ? static_cast<std::uint32_t>(value->integer().bits) : 0;
    }

    // Sets the four values before a single save, so they reach the store together.
    void storeBaselines(
        std::uint32_t wifiSent, std::uint32_t wifiReceived, std::uint32_t WWANSent, std::uint32_t WWANReceived)
    {
        auto& settings = SettingsStore::shared();
        settings.setValue(SettingsKey::LastBaseWifiSent, PlistValue(wifiSent));
        settings.setValue(SettingsKey::LastBaseWifiReceived, PlistValue(wifiReceived));
        settings.setValue(SettingsKey::LastBaseWWANSent, PlistValue(WWANSent));
        settings.setValue(SettingsKey::LastBaseWWANReceived, PlistValue(WWANReceived));
        settings.save();
    }

    // Counter arithmetic is unsigned 32-bit: a counter that wrapped once between two passes still adds
    // its true difference.
    MonthFlowData combined(
        const MonthFlowData& left, const MonthFlowData& right, std::uint32_t (*op)(std::uint32_t, std::uint32_t))
    {
        // The result takes the key of the left operand, so the order matters: accountSample puts
        // the month's record on the left to keep its key.
        return MonthFlowData(left.key(), op(left.wifiSent(), right.wifiSent()),
            op(left.wifiReceived(), right.wifiReceived()), op(left.WWANSent(), right.WWANSent()),
            op(left.WWANReceived(), right.WWANReceived()));
    }

    // Unsigned overflow is defined to wrap, which the counter arithmetic relies on; a signed type
    // would make it undefined.
    std::uint32_t plus(std::uint32_t left, std::uint32_t right)
    {
        return left + right;
    }
    std::uint32_t minus(std::uint32_t left, std::uint32_t right)
    {
        // A counter that went from 4294967000 through its wrap to 200 gives 496: 296 up to the
        // wrap and 200 after it.
        return left - right;
    }

} // namespace

FlowDataDetector::Environment FlowDataDetector::Environment::system()
{
    Environment environment;
    const char* countersFile = std::getenv("VELTRANE_COUNTERS_FILE");
    // A variable that is set but empty counts as unset, so the system's counters are used.
    if (countersFile && *countersFile)
        environment.counters = std::make_shared<FileInterfaceCounters>(countersFile);
    else
        environment.counters = std::make_shared<SystemInterfaceCounters>();
    environment.bootSeconds = [] { return uptime(); };
    environment.now = [] { return std::time(nullptr); };
    return environment;
}

// The first call builds the one detector, and call_once makes other threads wait until it is
// ready. It is held by a plain pointer and never deleted, so it stays usable while statics are
// destroyed at exit.
FlowDataDetector& FlowDataDetector::detector()
{
    static std::once_flag once;
    static FlowDataDetector* shared = nullptr;
    std::call_once(once, [] {
        std::optional<Environment> environment;
        {
            // The environment is copied inside this scope so that the lock is released before the
            // constructor runs, which reads files and settings.
            std::lock_guard guard(sharedEnvironmentLock);
            environment = sharedEnvironment();
        }
        shared = new FlowDataDetector(environment ? std::move(*environment) : Environment::system());
    });
    return *shared;
}

// Takes effect only before the first detector() call; after that the detector keeps the
// environment it was built with.
void FlowDataDetector::setSharedEnvironment(Environment environment)
{
    std::lock_guard guard(sharedEnvironmentLock);
    sharedEnvironment() = std::move(environment);
}

MonthFlowData FlowDataDetector::getCurrentTotalFlowData()
{
    return getCurrentTotalFlowData(SystemInterfaceCounters(), InterfaceClassifier());
}

// Sums the counters of the interfaces by class and leaves out those classed as Other. The key
// stays unset, because the month is the caller's concern.
MonthFlowData FlowDataDetector::getCurrentTotalFlowData(
    const InterfaceCounterSource& source, const InterfaceClassifier& interfaces)
{
    MonthFlowData sample;
    auto counters = source.interfaceCounters();
    if (!counters)
        return sample; // no list: a zero sample, and the pass goes on with it
    for (const auto& counter : *counters) {
        switch (interfaces.classify(counter.name)) {
        case InterfaceClass::Lan:
            // The setter takes 32 bits, so a sum over several interfaces may wrap. The differences
            // taken later are modulo 2 to the power 32 as well, so they still come out right.
            sample.setWifiSent(sample.wifiSent() + counter.sent);
            sample.setWifiReceived(sample.wifiReceived() + counter.received);
            break;
        case InterfaceClass::Cellular:
            sample.setWWANSent(sample.WWANSent() + counter.sent);
            sample.setWWANReceived(sample.WWANReceived() + counter.received);
            break;
        case InterfaceClass::Other:
            break;
        }
    }
    return sample;
}

// Keeps trailing zeros, unlike DataPlan::amountText: 2147483648 gives "2.000GB" here and "2GB"
// there. Gigabytes are the last step because a 32-bit count ends just under 4 GB.
std::string FlowDataDetector::bytesToAvaiUnit(std::uint32_t bytes)
{
    constexpr std::uint32_t kilobyte = 1024, megabyte = 1024 * kilobyte, gigabyte = 1024 * megabyte;
    double count = bytes;
    if (bytes < kilobyte)
        return fmt::format("{}B", bytes);
    if (bytes < megabyte)
        return fmt::format("{:.1f}KB", count / kilobyte);
    if (bytes < gigabyte)
        return fmt::format("{:.2f}MB", count / megabyte);
    return fmt::format("{:.3f}GB", count / gigabyte);
}

std::int64_t FlowDataDetector::uptime()
{
    // Despite the name this is a moment, the boot time in seconds since 1970, and bootTime wraps
    // it as a date. An unknown boot time gives 0, which lies before a ledger's date, so the
    // constructor keeps the saved baselines.
    return BootTime::systemBootSeconds().value_or(0);
}

PlistDate FlowDataDetector::bootTime()
{
    return PlistDate { static_cast<double>(uptime()) };
}

FlowDataDetector::FlowDataDetector(Environment environment)
    : _environment(std::move(environment))
{
    _bootTime = PlistDate { static_cast<double>(_environment.bootSeconds()) };
    // Must precede the comparison below, since it sets _lastSavedTime.
    loadLedger();
    // The ledger's modification time marks the last successful pass. A kernel started since then
    // counts from zero again, so the saved baselines no longer apply.
    if (_lastSavedTime && _bootTime.secondsSince1970 >= _lastSavedTime->secondsSince1970)
        resetBaselinesAfterRestart();
    else
        readBaselines();
}

void FlowDataDetector::loadLedger()
{
    _lastSavedTime = modificationTime(ledgerPath());
    // Without a modification time there is no file to read, and the ledger starts empty.
    auto records = _lastSavedTime ? readLedgerFile() : std::vector<MonthFlowData>();
    std::lock_guard guard(_lock);
    _recordArray = std::make_shared<const std::vector<MonthFlowData>>(std::move(records));
}

void FlowDataDetector::resetBaselinesAfterRestart()
{
    {
        // The lock covers the members alone and is released before the settings are written, so
        // readers do not wait for the save.
        std::lock_guard guard(_lock);
        _lastBaseWifiSent = _lastBaseWifiReceived = _lastBaseWWANSent = _lastBaseWWANReceived = 0;
    }
    storeBaselines(0, 0, 0, 0);
}

void FlowDataDetector::readBaselines()
{
    // Held over all four reads, so a reader sees the old set or the new one, not a mixture.
    std::lock_guard guard(_lock);
    _lastBaseWifiSent = storedBaseline(SettingsKey::LastBaseWifiSent);
    _lastBaseWifiReceived = storedBaseline(SettingsKey::LastBaseWifiReceived);
    _lastBaseWWANSent = storedBaseline(SettingsKey::LastBaseWWANSent);
    _lastBaseWWANReceived = storedBaseline(SettingsKey::LastBaseWWANReceived);
}

// One pass, whose order carries its safety against double counting: write the ledger, publish it,
// move the baselines. Later steps can fail without touching the totals, because the traffic is
// already accounted for.
void FlowDataDetector::updateStates()
{
    // Two overlapping passes would measure from the same baselines and add the same traffic twice.
    // Held to the end of the pass, it also keeps the year summary from being rewritten while it is
    // read for posting.
    std::lock_guard pass(_passLock);
    sendBeginUpdateNotification();
    std::string month = monthText(_environment.now());
    MonthFlowData sample = getCurrentTotalFlowData(*_environment.counters, *_environment.interfaces);

    // Works on a copy, so a pass that fails further down leaves the published records as they
    // were.
    auto records = accountSample(month, sample);
    if (!FlowDataArchive::archive(*records).writeFile(ledgerPath(), PlistValue::Format::Binary)) {
        // The baselines stay where they were, so the ledger must too: the next pass that writes
        // counts this traffic from the old baselines, and it would otherwise be counted twice.
        Log::warning("traffic ledger could not be written: " + ledgerPath().string());
        sendFailedUpdateNotification();
        return;
    }
    // Readers see the new month only once it is stored, never a total that a failed write takes back.
    publishLedger(records);
    moveBaselines(sample);
    sendEndUpdateNotification();
    // front() is the current month: accountSample either updated it there or inserted it there,
    // and its result is never empty.
    if (auto threshold = DataPlan::alertAfterPass(records->front()))
        sendPlanAlertNotification(*threshold, records->front());
    // The post sends the summary file itself, so it needs the write to have succeeded first.
    if (saveItemToCurrentYear(month, records->front()))
        postToServer(month);
}

// Returns the ledger as it would be after this pass, without changing the members. A record of 500
// with a baseline of 1000 and a sample of 1300 becomes 500 + 1300 - 1000 = 800.
std::shared_ptr<const std::vector<MonthFlowData>> FlowDataDetector::accountSample(
    const std::string& month, const MonthFlowData& sample)
{
    std::lock_guard guard(_lock);
    std::vector<MonthFlowData> records = *_recordArray;
    // The empty key does no harm, because base is only used as the right operand of combined.
    MonthFlowData base
        = MonthFlowData("", _lastBaseWifiSent, _lastBaseWifiReceived, _lastBaseWWANSent, _lastBaseWWANReceived);
    if (records.empty()) {
        // First pass ever: the counters since the last restart, as they stand.
        MonthFlowData first = sample;
        first.setKey(month);
        records.push_back(std::move(first));
    } else if (records.front().key() == month) {
        // Adding before subtracting may wrap on the way, but modulo 2 to the power 32 the result
        // is the same.
        records.front() = combined(combined(records.front(), sample, plus), base, minus);
    } else {
        // A new month: the traffic since the old month's last pass is counted in the new one.
        MonthFlowData fresh = combined(sample, base, minus);
        fresh.setKey(month);
        // Goes in front to keep the newest-first order, which the month test above relies on.
        records.insert(records.begin(), std::move(fresh));
    }
    return std::make_shared<const std::vector<MonthFlowData>>(std::move(records));
}

// Swaps the pointer and leaves the old vector alone, so a reader that already holds it can finish
// with it.
void FlowDataDetector::publishLedger(std::shared_ptr<const std::vector<MonthFlowData>> records)
{
    std::lock_guard guard(_lock);
    _recordArray = std::move(records);
}

// Follows a successful ledger write, and the sample must be the very one that was accounted.
// Taking a fresh sample here would lose the traffic in between.
void FlowDataDetector::moveBaselines(const MonthFlowData& sample)
{
    {
        std::lock_guard guard(_lock);
        _lastBaseWifiSent = sample.wifiSent();
        _lastBaseWifiReceived = sample.wifiReceived();
        _lastBaseWWANSent = sample.WWANSent();
        _lastBaseWWANReceived = sample.WWANReceived();
    }
    storeBaselines(sample.wifiSent(), sample.wifiReceived(), sample.WWANSent(), sample.WWANReceived());
}

// Hands out a shared snapshot that later passes replace but do not modify. A caller may read it
// without the lock, and has to ask again to see newer totals.
std::shared_ptr<const std::vector<MonthFlowData>> FlowDataDetector::recordArray() const
{
    std::lock_guard guard(_lock);
    return _recordArray;
}

// Puts one month's totals into the file of its year and returns whether it was written, which
// decides on the post. The other months survive because the stored dictionary is read first and a
// single entry replaced.
bool FlowDataDetector::saveItemToCurrentYear(const std::string& month, const MonthFlowData& record)
{
    // Seven characters are what "2024-05" takes. The slices below rely on it, giving "2024" and
    // "05", and substr would throw on a text too short for its start position.
    if (month.size() < 7)
        return false;
    std::string year = month.substr(0, 4);
    std::string monthNumber = month.substr(5, 2);
    auto path = yearSummaryPath(year);

    PlistDictionary summary;
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored)) {
        // An unreadable summary is left as it is, and nothing is posted for this pass.
        auto stored = PlistValue::readFile(path);
        if (!stored || !stored->isDictionary())
            return false;
        summary = std::move(stored->dictionary());
    } else {
        summary.set("year", year);
    }
    // Received before sent, Wi-Fi before cellular.
    summary.set(monthNumber,
        PlistArray { PlistValue(static_cast<double>(record.wifiReceived())),
            PlistValue(static_cast<double>(record.wifiSent())), PlistValue(static_cast<double>(record.WWANReceived())),
            PlistValue(static_cast<double>(record.WWANSent())) });
    // Written as XML, unlike the binary ledger, and these bytes are the later request body.
    return PlistValue(std::move(summary)).writeFile(path, PlistValue::Format::Xml);
}

// Sends the whole year's summary, not just the month. It returns without posting when no address
// is configured or the file cannot be read, and the ledger is not affected by the outcome.
void FlowDataDetector::postToServer(const std::string& month)
{
    auto url = DataLoader::getFlowDataPostUrl();
    if (!url)
        return;
    auto body = fileBytes(yearSummaryPath(month.substr(0, 4)));
    if (!body)
        return;

    HttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.body = std::move(*body);
    // The post carries no content type: this drops the form type that libcurl would add.
    request.headers = { "Content-Type:" };
    request.timeoutSeconds = TaskHelper::requestTimeoutSeconds();
    // Counted before the send, since the completion may run at once on another thread and must not
    // count down first.
    ++*_postsInFlight;
    // The handler captures the counter and not the detector, so it does not depend on the
    // detector's lifetime.
    HttpClient::sendAsync(std::move(request), [inFlight = _postsInFlight](const HttpResult& result) {
        if (result.succeeded()) {
            Log::info("Success");
            Log::info(result.response->body);
        } else {
            Log::info("Failed");
        }
        --*inFlight;
    });
}

void FlowDataDetector::sendBeginUpdateNotification()
{
    RunLoop::main().post([] { NotificationCenter::defaultCenter().post(detectFlowDataNotification); });
}

// Begin and end share one notification name. The end differs by carrying a dictionary, empty as it
// is, so dropping that argument would make the two look alike.
void FlowDataDetector::sendEndUpdateNotification()
{
    RunLoop::main().post(
        [] { NotificationCenter::defaultCenter().post(detectFlowDataNotification, nullptr, PlistDictionary()); });
}

// The values are collected now and moved into the task, so observers get the figures of this pass
// even if the limit changes before the main loop runs it. A plan cleared since the check is
// reported as a limit of 0.
void FlowDataDetector::sendPlanAlertNotification(int threshold, const MonthFlowData& month)
{
    PlistDictionary alert { { planAlertThresholdKey, PlistValue(threshold) },
        { planAlertMonthKey, PlistValue(month.key()) },
        { planAlertUsedKey, PlistValue(static_cast<long long>(DataPlan::cellularUse(month))) },
        { planAlertLimitKey, PlistValue(static_cast<long long>(DataPlan::limit().value_or(0))) } };
    RunLoop::main().post([alert = std::move(alert)] {
        NotificationCenter::defaultCenter().post(planAlertNotification, nullptr, alert);
    });
}

void FlowDataDetector::sendFailedUpdateNotification()
{
    RunLoop::main().post([] { NotificationCenter::defaultCenter().post(detectFlowDataFailedNotification); });
}

// Like the three getters below, it locks for its own read only. Four calls in a row can straddle a
// pass and mix values from two samples.
std::uint32_t FlowDataDetector::lastBaseWifiSent() const
{
    std::lock_guard guard(_lock);
    return _lastBaseWifiSent;
}

std::uint32_t FlowDataDetector::lastBaseWifiReceived() const
{
    std::lock_guard guard(_lock);
    return _lastBaseWifiReceived;
}

std::uint32_t FlowDataDetector::lastBaseWWANSent() const
{
    std::lock_guard guard(_lock);
    return _lastBaseWWANSent;
}

std::uint32_t FlowDataDetector::lastBaseWWANReceived() const
{
    std::lock_guard guard(_lock);
    return _lastBaseWWANReceived;
}

std::vector<MonthFlowData> FlowDataDetector::readLedgerFile()
{
    // An unreadable or malformed ledger is no ledger, as on a first run.
    auto bytes = fileBytes(ledgerPath());
    if (!bytes)
        return {};
    return FlowDataArchive::unarchive(*bytes).value_or(std::vector<MonthFlowData>());
}

// The ledger and the year summaries sit side by side in the documents directory.
std::filesystem::path FlowDataDetector::ledgerPath()
{
    return Sandbox::documentsDirectory() / ledgerFileName;
}

std::filesystem::path FlowDataDetector::yearSummaryPath(const std::string& year)
{
    return Sandbox::documentsDirectory() / (year + yearSummaryFormatSuffix);
}

// Uses local time, so a month begins at local midnight. The result, such as "2024-05", is both the
// ledger key and the text that saveItemToCurrentYear slices by position, so its format must not
// change alone.
std::string FlowDataDetector::monthText(std::time_t time)
{
    // localtime_r fills a struct of our own, whereas localtime would share a static one between
    // threads.
    std::tm local {};
    ::localtime_r(&time, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m", &local);
    return text;
}

} // namespace veltrane
