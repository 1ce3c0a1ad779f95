/*
 * Turns a typed code into a launch address and hands it to a handler. The one-argument pressSN
 * supplies the application delegate as that handler; the other overload checks the length, reads
 * the "Cert" address and builds the launch address, stopping at the first step that fails. Nothing
 * is kept between calls, so the property list is read again for each code of the right length.
 */
#include "Enrollment/ActivationModel.h"

#include "Core/AppDelegate.h"
#include "Platform/Log.h"
#include "Platform/PlistValue.h"
#include "Platform/ResourceDirectory.h"
#include "Platform/UrlEncoding.h"

#include <curl/curl.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <memory>

namespace veltrane {

namespace {

    struct UrlHandleDeleter {
        void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
    };

    struct UrlTextDeleter {
        void operator()(char* text) const { curl_free(text); }
    };

    std::optional<std::string> urlPart(CURLU* handle, CURLUPart part)
    {
        char* raw = nullptr;
        if (curl_url_get(handle, part, &raw, 0) != CURLUE_OK || !raw)
            return std::nullopt;
        // libcurl allocates the text it returns, so the holder releases it with curl_free once the
        // string has its own copy.
        std::unique_ptr<char, UrlTextDeleter> text(raw);
        return std::string(text.get());
    }

} // namespace

bool ActivationModel::isAcceptableCode(std::string_view typedCode)
{
    // The count is of UTF-16 units, not bytes: twenty Chinese characters of three UTF-8 bytes each
    // are 60 bytes but count as 20, while an emoji outside the basic plane counts as two.
    auto text
        = icu::UnicodeString::fromUTF8(icu::StringPiece(typedCode.data(), static_cast<int32_t>(typedCode.size())));
    return text.length() == codeLength;
}

std::optional<std::string> ActivationModel::launchAddressFor(
    const std::string& certAddress, const std::string& typedCode)
{
    std::unique_ptr<CURLU, UrlHandleDeleter> handle(curl_url());
    // The flag admits schemes this libcurl build has no support for. An address with no scheme at
    // all still fails, since neither a default nor a guessed one is asked for.
    if (!handle
        || curl_url_set(handle.get(), CURLUPART_URL, certAddress.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    auto host = urlPart(handle.get(), CURLUPART_HOST);
    if (!host || host->empty())
        return std::nullopt;
    // Without CURLU_DEFAULT_PORT the port is there only when the address names one.
    auto port = urlPart(handle.get(), CURLUPART_PORT);
    // Only host and port are carried over; the scheme, path and query of the "Cert" address are
    // dropped. Host "h" with port 8443 gives "h:8443".
    std::string authority = port ? *host + ":" + *port : *host;
    return "zefa://" + authority + "?code=" + UrlEncoding::encodeQueryValue(typedCode);
}

std::filesystem::path ActivationModel::plistResourcePath()
{
    return ResourceDirectory::path() / "PList.plist";
}

std::optional<std::string> ActivationModel::certAddress(const std::filesystem::path& plistResource)
{
    auto resource = PlistValue::readFile(plistResource);
    const auto* cert = resource ? resource->get("Cert") : nullptr;
    if (!cert || !cert->isString())
        return std::nullopt;
    return cert->string();
}

ActivationModel::Outcome ActivationModel::pressSN(const std::string& typedCode)
{
    return pressSN(typedCode, [](const std::string& launchAddress) {
        return AppDelegate::shared()->handleOpenURL(launchAddress, AppDelegate::AddressSource::User);
    });
}

ActivationModel::Outcome ActivationModel::pressSN(
    const std::string& typedCode, const LaunchHandler& handleOpenURL, const std::filesystem::path& plistResource)
{
    if (!isAcceptableCode(typedCode))
        return Outcome::Ignored;
    auto cert = certAddress(plistResource);
    auto launchAddress = cert ? launchAddressFor(*cert, typedCode) : std::nullopt;
    if (!launchAddress) {
        Log::warning("the PList resource names no usable \"Cert\" address: " + plistResource.string());
        return Outcome::NoCertAddress;
    }
    return handleOpenURL(*launchAddress) ? Outcome::HandedOn : Outcome::Refused;
}

} // namespace veltrane
