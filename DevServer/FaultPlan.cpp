/*
 * Turns fault options into entries of one map and picks the entry that fits a request. The map's
 * key is the text before the "=" exactly as given, so a lookup rebuilds the same text from the
 * request and compares whole strings. The pointer a lookup returns leads into the map, so it must
 * not outlive the plan. No lock guards the map here.
 */
#include "DevServer/FaultPlan.h"

#include <charconv>

namespace veltrane::devserver {

namespace {

    // Gives nothing for a name outside the table, which lets add go on to the delay form and then
    // to its error.
    std::optional<Fault::Kind> shapeNamed(const std::string& mode)
    {
        static const std::pair<const char*, Fault::Kind> shapes[] = {
            { "bom", Fault::Kind::Bom },
            { "utf16", Fault::Kind::Utf16 },
            { "binary", Fault::Kind::Binary },
            { "text-ok", Fault::Kind::TextOk },
            { "empty", Fault::Kind::Empty },
            { "status-404-good-body", Fault::Kind::NotFoundGoodBody },
        };
        for (const auto& [name, kind] : shapes)
            if (mode == name)
                return kind;
        return std::nullopt;
    }

} // namespace

const char* const FaultPlan::modeList
    = "delay:SECONDS, garbage, 500, reset, wrongroot, bom, utf16, binary, text-ok, empty, status-404-good-body";

bool FaultPlan::add(const std::string& option, std::string* reason)
{
    // The last "=" splits the option, so WHERE may itself hold one: "/a=b=reset" gives the path
    // "/a=b" and the mode "reset".
    auto separator = option.rfind('=');
    bool methodFirst = option.rfind("GET /", 0) == 0 || option.rfind("POST /", 0) == 0;
    if (separator == std::string::npos || separator == 0 || (option[0] != '/' && !methodFirst)) {
        *reason = "a fault is WHERE=MODE with WHERE a path starting with / (or \"GET /…\", \"POST /…\")";
        return false;
    }
    std::string path = option.substr(0, separator);
    if (auto space = path.find(' '); space != std::string::npos) {
        std::string method = path.substr(0, space);
        if (method != "GET" && method != "POST") {
            *reason = "a fault's method is GET or POST";
            return false;
        }
    }
    std::string mode = option.substr(separator + 1);
    Fault fault;
    if (mode == "garbage") {
        fault.kind = Fault::Kind::Garbage;
    } else if (mode == "500") {
        fault.kind = Fault::Kind::ServerError;
    } else if (mode == "reset") {
        fault.kind = Fault::Kind::Reset;
    } else if (mode == "wrongroot") {
        fault.kind = Fault::Kind::WrongRoot;
    } else if (auto shape = shapeNamed(mode)) {
        fault.kind = *shape;
    } else if (mode.rfind("delay:", 0) == 0) {
        std::string seconds = mode.substr(6);
        // The number must use up the whole text: "1.5" passes, while "2s" stops at the "s" and is
        // refused.
        auto [end, error] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), fault.delaySeconds);
        if (seconds.empty() || error != std::errc() || end != seconds.data() + seconds.size() || fault.delaySeconds < 0
            || fault.delaySeconds > 3600) {
            *reason = "delay needs a number of seconds between 0 and 3600";
            return false;
        }
        fault.kind = Fault::Kind::Delay;
    } else {
        *reason = "unknown fault mode \"" + mode + "\" (" + modeList + ")";
        return false;
    }
    // A second option with the same WHERE replaces the first.
    _faults[path] = fault;
    return true;
}

const Fault* FaultPlan::find(
    const std::string& method, const std::string& path, const std::vector<std::string>& queryNames) const
{
    if (_faults.empty())
        return nullptr;
    // These keys carry no method, so such a fault applies to GET and POST alike. With several
    // names, the first in the caller's order that has a fault wins.
    for (const auto& name : queryNames)
        if (auto found = _faults.find(path + "?" + name); found != _faults.end())
            return &found->second;
    if (auto found = _faults.find(method + " " + path); found != _faults.end())
        return &found->second;
    auto found = _faults.find(path);
    return found == _faults.end() ? nullptr : &found->second;
}

} // namespace veltrane::devserver
