#include "Platform/TelephonyNetworkInfo.h"

#include "Platform/Log.h"
#include "Platform/PlistValue.h"
#include "Platform/Sandbox.h"

namespace veltrane {

namespace {

} // namespace

std::optional<Carrier> TelephonyNetworkInfo::subscriberCellularProvider()
{
    auto path = Sandbox::home() / carrierFileName;
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return std::nullopt;
    auto file = PlistValue::readFile(path);
    const auto* entries = file ? file->dictionaryIf() : nullptr;
    if (!entries) {
        // An unreadable description counts as no SIM rather than as a carrier of empty values.
        Log::warning("carrier.plist is not a property-list dictionary; reporting no carrier");
        return std::nullopt;
    }
    return Carrier { entries->textAt("carrierName"), entries->textAt("mobileCountryCode"),
        entries->textAt("mobileNetworkCode"), entries->textAt("isoCountryCode") };
}

} // namespace veltrane
