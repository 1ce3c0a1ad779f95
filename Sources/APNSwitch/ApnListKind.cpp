/*
 * Ties each APN list to its fixed strings and back. The record prefix alone decides which files in
 * the documents directory belong to a list, so changing one would hide records already saved under
 * the old prefix.
 */
#include "APNSwitch/ApnListKind.h"

namespace veltrane {

std::string_view kindValue(ApnListKind kind)
{
    return kind == ApnListKind::Internet ? "internetAPN" : "intranetAPN";
}

std::optional<ApnListKind> listKindFromValue(std::string_view value)
{
    if (value == "internetAPN")
        return ApnListKind::Internet;
    if (value == "intranetAPN")
        return ApnListKind::Intranet;
    // The match is exact, so an empty or differently cased value gives nothing rather than a
    // default list.
    return std::nullopt;
}

std::string_view recordFilePrefix(ApnListKind kind)
{
    return kind == ApnListKind::Internet ? "internet_" : "apninfo_";
}

std::string_view listLabel(ApnListKind kind)
{
    return kind == ApnListKind::Internet ? "公网" : "专网";
}

std::string_view missingProfileMessage(ApnListKind kind)
{
    return kind == ApnListKind::Internet ? "当前apn已被删除" : "当前apn不存在";
}

} // namespace veltrane
