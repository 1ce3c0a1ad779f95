#pragma once

#include "APNSwitch/ApnInfo.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// Makes an APN record's configuration profile from the shipped template by text substitution, and
// writes it beside the record as `apn` + ".mobileconfig".
class ProfileGenerator {
public:
    static constexpr const char* templateFileName = "telemplateIntertnetApn.mobileconfig";
    static constexpr const char* profileDescription = "描述文件描述";

    static std::filesystem::path defaultTemplatePath();
    static std::string profileFileName(std::string_view apn) { return std::string(apn) + ".mobileconfig"; }

    explicit ProfileGenerator(std::filesystem::path templatePath = defaultTemplatePath());

    // The template decoded as 7-bit ASCII; nothing (and the reason logged) when it is missing,
    // unreadable or not pure ASCII.
    std::optional<std::string> templateText() const;
    // The profile of `record` made from `templateText`, placeholders replaced in their fixed order.
    static std::string profileText(std::string_view templateText, const ApnInfo& record);
    // The template as its property-list check reads it: the port placeholder, which stands in an
    // integer, given a number.
    static std::string checkableTemplate(std::string_view templateText);
    // The profile of `record` from the template; nothing (and the reason logged) without a usable one.
    std::optional<std::string> configContent(const ApnInfo& record) const;
    // Generates and writes the profile into `documents`. Without a usable template nothing is
    // written and an older profile of that `apn` is removed, so the record reads as having no
    // profile. Returns whether a profile was written.
    bool writeConfigContent(const ApnInfo& record, const std::filesystem::path& documents) const;

private:
    std::filesystem::path _templatePath;
};

} // namespace veltrane
