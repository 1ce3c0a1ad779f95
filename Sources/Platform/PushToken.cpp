/*
 * Hands out a push token only once it is on disk: bytes read back from the file, or fresh random
 * ones that have just been written there. A file that is absent, cannot be opened or has the wrong
 * length takes the same path as a first start. Failures are logged and come back as an empty
 * optional.
 */
#include "Platform/PushToken.h"

#include "Platform/AtomicFile.h"
#include "Platform/Log.h"
#include "Platform/OwnerOnly.h"
#include "Platform/Sandbox.h"

#include <openssl/rand.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace veltrane {

namespace {

    std::optional<std::vector<std::uint8_t>> readKept(const std::filesystem::path& file)
    {
        std::ifstream input(file, std::ios::binary);
        if (!input)
            return std::nullopt;
        // Read to the end rather than to the expected length, so a file that is too long is turned
        // down instead of being cut to its first 32 bytes.
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
        if (bytes.size() != PushToken::size)
            return std::nullopt;
        return bytes;
    }

    // A token found readable by others (copied in, an older umask) is made owner-only again.
    void keepOwnerOnly(const std::filesystem::path& file)
    {
        struct stat status { };
        if (::stat(file.c_str(), &status) == 0 && (status.st_mode & 077) != 0)
            ::chmod(file.c_str(), OwnerOnly::fileMode);
    }

} // namespace

std::filesystem::path PushToken::defaultFile()
{
    return Sandbox::libraryDirectory() / "PushToken";
}

std::optional<std::vector<std::uint8_t>> PushToken::loadOrCreate(const std::filesystem::path& file)
{
    if (auto kept = readKept(file)) {
        keepOwnerOnly(file);
        return kept;
    }
    std::vector<std::uint8_t> token(size);
    // RAND_bytes reports success with 1 alone; after any other result the buffer must not serve as
    // a token.
    if (RAND_bytes(token.data(), static_cast<int>(token.size())) != 1) {
        Log::error("push: no random bytes for a token");
        return std::nullopt;
    }
    if (!AtomicFile::write(file, std::string_view(reinterpret_cast<const char*>(token.data()), token.size()))) {
        Log::error("push: cannot keep the token in " + file.string());
        return std::nullopt;
    }
    return token;
}

std::string PushToken::hex(const std::vector<std::uint8_t>& token)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(token.size() * 2);
    for (auto byte : token) {
        // High half first, always two digits: 0x0a becomes "0a" and 0xf3 becomes "f3".
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

} // namespace veltrane
