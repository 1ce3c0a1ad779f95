#include "Apps/AppInstaller.h"

#include "Platform/Log.h"
#include "Platform/UrlOpener.h"

#include <cctype>
#include <string_view>

namespace veltrane {

namespace {

    // Whether the text reads as an absolute URL as the platform's URL type accepts one: a scheme
    // (a letter, then letters, digits, "+", "-" or "."), a colon, and only characters a URL may hold.
    // A host is not required: "itms-services://?action=…" and "tel:…" are install addresses too.
    bool isUrl(std::string_view text)
    {
        auto colon = text.find(':');
        if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
            return false;
        for (unsigned char c : text.substr(0, colon))
            if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
                return false;
        static constexpr std::string_view allowedMarks = "-._~:/?#[]@!$&'()*+,;=%";
        for (unsigned char c : text.substr(colon + 1))
            if (!std::isalnum(c) && allowedMarks.find(static_cast<char>(c)) == std::string_view::npos)
                return false;
        return true;
    }

} // namespace

bool AppInstaller::install(const PlistValue& application)
{
    const PlistValue* address = application.get("address");
    if (!address || !address->isString() || !isUrl(address->string())) {
        Log::info("the application has no install address that is a URL; nothing is opened");
        return false;
    }
    return UrlOpener::shared()->open(address->string());
}

} // namespace veltrane
