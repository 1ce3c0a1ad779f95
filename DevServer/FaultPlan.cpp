#include "DevServer/FaultPlan.h"

#include <charconv>

namespace veltrane::devserver {

bool FaultPlan::add(const std::string& option, std::string* reason)
{
    auto separator = option.rfind('=');
    if (separator == std::string::npos || separator == 0 || option[0] != '/') {
        *reason = "a fault is PATH=MODE with PATH starting with /";
        return false;
    }
    std::string path = option.substr(0, separator);
    std::string mode = option.substr(separator + 1);
    Fault fault;
    if (mode == "garbage") {
        fault.kind = Fault::Kind::Garbage;
    } else if (mode == "500") {
        fault.kind = Fault::Kind::ServerError;
    } else if (mode == "reset") {
        fault.kind = Fault::Kind::Reset;
    } else if (mode.rfind("delay:", 0) == 0) {
        std::string seconds = mode.substr(6);
        auto [end, error] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), fault.delaySeconds);
        if (seconds.empty() || error != std::errc() || end != seconds.data() + seconds.size() || fault.delaySeconds < 0
            || fault.delaySeconds > 3600) {
            *reason = "delay needs a number of seconds between 0 and 3600";
            return false;
        }
        fault.kind = Fault::Kind::Delay;
    } else {
        *reason = "unknown fault mode \"" + mode + "\" (delay:SECONDS, garbage, 500, reset)";
        return false;
    }
    _faults[path] = fault;
    return true;
}

const Fault* FaultPlan::find(const std::string& path) const
{
    auto found = _faults.find(path);
    return found == _faults.end() ? nullptr : &found->second;
}

} // namespace veltrane::devserver
