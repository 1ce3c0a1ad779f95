#pragma once

#include "Platform/UrlOpener.h"

#include <string_view>

namespace veltrane {

// Opens addresses with `xdg-open`, run with an argument vector (no shell). Only http, https,
// itms-services, tel, sms and mailto are handed on: an address from a server must not start a
// local program. Anything else is refused and logged.
class SystemUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override;
    static bool isAllowedScheme(std::string_view url);
};

} // namespace veltrane
