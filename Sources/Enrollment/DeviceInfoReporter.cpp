#include "Enrollment/DeviceInfoReporter.h"

#include "Core/DataLoader.h"
#include "Core/TaskHelper.h"
#include "Platform/HttpClient.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace veltrane {

namespace {

    std::mutex lastReportLock;
    DeviceInfoReporter::Report& storedReport()
    {
        static DeviceInfoReporter::Report report;
        return report;
    }

    DeviceInfoReporter::Report remembered(DeviceInfoReporter::Report report)
    {
        std::lock_guard guard(lastReportLock);
        storedReport() = report;
        return report;
    }

} // namespace

std::string DeviceInfoReporter::carrierBody(const std::optional<Carrier>& carrier)
{
    Carrier values = carrier.value_or(Carrier {});
    // ordered_json keeps the fields in the order the server has always received them; the library
    // escapes quotes and backslashes that a carrier name may hold.
    nlohmann::ordered_json body;
    body["carrierName"] = values.carrierName;
    body["isoCountryCode"] = values.isoCountryCode;
    body["mobileCountryCode"] = values.mobileCountryCode;
    body["type"] = "carrierInfo";
    body["mobileNetworkCode"] = values.mobileNetworkCode;
    // Bytes that are not UTF-8 become U+FFFD instead of failing the report.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

DeviceInfoReporter::Report DeviceInfoReporter::detectAndPostDeviceInfo()
{
    Report report;
    report.body = carrierBody(TelephonyNetworkInfo::subscriberCellularProvider());
    auto url = DataLoader::getDeviceInfoPostUrl();
    if (!url) {
        report.status = Status::NoServerAddress;
        return remembered(report);
    }
    report.url = *url;
    auto answer = HttpClient::post(*url, report.body, TaskHelper::requestTimeoutSeconds());
    if (answer.succeeded()) {
        report.status = Status::Sent;
        report.httpStatus = answer.response->status;
    } else {
        report.status = Status::TransportFailed;
        report.failure = answer.error ? answer.error->description : std::string();
    }
    return remembered(report);
}

DeviceInfoReporter::Report DeviceInfoReporter::lastReport()
{
    std::lock_guard guard(lastReportLock);
    return storedReport();
}

} // namespace veltrane
