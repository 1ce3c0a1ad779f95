#include "APNSwitch/ApnInfo.h"

#include <array>

namespace veltrane {

std::string ApnInfo::recordText() const
{
    std::string text;
    text.reserve(apnDesc.size() + apn.size() + user.size() + pwd.size() + status.size() + ip.size() + port.size() + 12);
    text.append(apnDesc).append(ApnSeparator::afterDesc);
    text.append(apn).append(ApnSeparator::afterApn);
    text.append(user).append(ApnSeparator::afterUser);
    text.append(pwd).append(ApnSeparator::afterPwd);
    text.append(status).append(ApnSeparator::afterStatus);
    text.append(ip).append(ApnSeparator::afterIp);
    text.append(port);
    return text;
}

std::optional<ApnInfo> ApnInfo::fromRecordText(std::string_view text)
{
    // Each separator is looked up from the start of the text, as the format's readers always did;
    // a field that holds a later separator shows up as separators out of order.
    std::array<std::size_t, 6> positions {};
    for (std::size_t index = 0; index < positions.size(); ++index) {
        positions[index] = text.find(ApnSeparator::all[index]);
        if (positions[index] == std::string_view::npos)
            return std::nullopt;
        if (index > 0 && positions[index] < positions[index - 1] + ApnSeparator::all[index - 1].size())
            return std::nullopt;
    }
    auto between = [&](std::size_t index) {
        std::size_t start = positions[index - 1] + ApnSeparator::all[index - 1].size();
        return std::string(text.substr(start, positions[index] - start));
    };
    ApnInfo record;
    record.apnDesc = std::string(text.substr(0, positions[0]));
    record.apn = between(1);
    record.user = between(2);
    record.pwd = between(3);
    record.status = between(4);
    record.ip = between(5);
    record.port = std::string(text.substr(positions[5] + ApnSeparator::afterIp.size()));
    return record;
}

} // namespace veltrane
