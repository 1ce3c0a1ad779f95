/*
 * Finds or makes the secret that opens the administration routes, and checks whether a request
 * carries it. A secret given by the caller wins, then the one kept in the data folder, and only
 * then is a new one made and written. A secret returned by ensure is not empty.
 */
#include "DevServer/AdminSecret.h"

#include "Platform/AtomicFile.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <fstream>
#include <iterator>

namespace veltrane::devserver {

namespace {

    // Turns 24 random bytes into 48 hexadecimal characters, or gives nothing when OpenSSL cannot
    // supply the bytes.
    std::optional<std::string> randomSecret()
    {
        std::array<unsigned char, 24> bits {};
        if (RAND_bytes(bits.data(), static_cast<int>(bits.size())) != 1)
            return std::nullopt;
        static constexpr char hex[] = "0123456789abcdef";
        std::string text;
        // High half first: the byte 0xA7 becomes "a7".
        for (unsigned char byte : bits) {
            text.push_back(hex[byte >> 4]);
            text.push_back(hex[byte & 15]);
        }
        return text;
    }

    // The lengths are compared first because CRYPTO_memcmp reads the same count from both sides.
    // Its running time does not depend on where the texts differ.
    bool sameText(const std::string& presented, const std::string& secret)
    {
        return presented.size() == secret.size() && CRYPTO_memcmp(presented.data(), secret.data(), secret.size()) == 0;
    }

} // namespace

std::filesystem::path AdminSecret::path(const std::filesystem::path& dataDirectory)
{
    return dataDirectory / "admin-token";
}

std::optional<std::string> AdminSecret::ensure(
    const std::filesystem::path& dataDirectory, const std::string& given, std::string* error)
{
    // A given secret is used without being written, so the kept file stays as it was.
    if (!given.empty())
        return given;
    // A file that cannot be opened reads as empty text, which leads on to making a new secret.
    std::ifstream kept(path(dataDirectory), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    // The file is written with a line end that is not part of the secret; "abc\r\n" is read as
    // "abc".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (!text.empty())
        return text;
    auto made = randomSecret();
    if (!made || !AtomicFile::write(path(dataDirectory), *made + "\n")) {
        if (error)
            *error = "cannot keep the admin token in " + path(dataDirectory).string();
        return std::nullopt;
    }
    return made;
}

bool AdminSecret::isPresented(const httplib::Request& request, const std::string& secret)
{
    constexpr std::string_view bearer = "Bearer ";
    // The header is tried first; when it is absent or wrong, the query value can still match.
    std::string authorization = request.get_header_value("Authorization");
    if (authorization.starts_with(bearer) && sameText(authorization.substr(bearer.size()), secret))
        return true;
    return request.has_param(queryName) && sameText(request.get_param_value(queryName), secret);
}

} // namespace veltrane::devserver
