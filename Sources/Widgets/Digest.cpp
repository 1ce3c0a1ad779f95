/*
 * Hashes text with OpenSSL's one-shot digest call and spells the bytes out as hexadecimal.
 */
#include "Widgets/Digest.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>

namespace veltrane {

std::string md5UpperHex(std::string_view text)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
    unsigned int length = 0;
    // A failed digest gives an empty string instead of an error.
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_md5(), nullptr) != 1)
        return {};
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int index = 0; index < length; ++index) {
        // Two digits and the terminating null; byte 10 becomes "0A", keeping its leading zero.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", digest[index]);
        hex += pair;
    }
    return hex;
}

std::optional<std::string> optionalMd5UpperHex(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return md5UpperHex(std::string_view(*text));
}

} // namespace veltrane
