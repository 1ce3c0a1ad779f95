/*
 * Gives a home its lasting random identifier and reports the machine's name and system details.
 * The identifier comes from a table in memory, then from the home's file, and is otherwise made
 * and saved. One lock covers the whole sequence, so two threads asking at once get the same one.
 */
#include "Platform/DeviceIdentity.h"

#include "Platform/Log.h"
#include "Platform/Sandbox.h"
#include "Platform/StoreFile.h"

#include <openssl/rand.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <optional>

namespace veltrane {

namespace {

    std::optional<std::string> randomIdentifier()
    {
        std::array<unsigned char, 20> bits {};
        // A result other than 1 means the bytes cannot be used, so no identifier is made from
        // them.
        if (RAND_bytes(bits.data(), static_cast<int>(bits.size())) != 1)
            return std::nullopt;
        static constexpr char hex[] = "0123456789abcdef";
        std::string out;
        for (unsigned char byte : bits) {
            // High half first: the byte 0xa7 becomes "a7", and 20 bytes give the 40 characters
            // that `isIdentifier` expects.
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 15]);
        }
        return out;
    }

    bool isIdentifier(std::string_view text)
    {
        // Capital letters are refused, as `randomIdentifier` writes lower case.
        return text.size() == 40 && std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        });
    }

    // Identifiers already read, by home: building an address asks for it often.
    std::mutex knownLock;
    // Callers must hold `knownLock` while they use the reference. The map is not deleted, so it
    // stays usable while static objects are destroyed at exit.
    std::map<std::filesystem::path, std::string>& knownIdentifiers()
    {
        static auto* known = new std::map<std::filesystem::path, std::string>();
        return *known;
    }

    utsname systemInfo()
    {
        // Zeroed first, so a failed uname leaves empty strings.
        utsname info {};
        ::uname(&info);
        return info;
    }

} // namespace

std::string DeviceIdentity::uniqueIdentifier()
{
    return identifierOfHome(Sandbox::home());
}

std::filesystem::path DeviceIdentity::identifierPath(const std::filesystem::path& home)
{
    return home / "Library" / identifierFileName;
}

std::string DeviceIdentity::identifierOfHome(const std::filesystem::path& home)
{
    std::lock_guard guard(knownLock);
    auto& known = knownIdentifiers();
    if (auto found = known.find(home); found != known.end())
        return found->second;

    StoreFile file(identifierPath(home));
    if (auto stored = file.readBytes()) {
        std::string_view text(*stored);
        // Takes off the newline that is added when the identifier is saved.
        if (text.ends_with('\n'))
            text.remove_suffix(1);
        if (isIdentifier(text))
            return known[home] = std::string(text);
        file.markUnreadable("it holds no device identifier");
    }
    // The home's first start (or a damaged file): a new identifier, which only this home knows.
    auto identifier = randomIdentifier();
    if (!identifier) {
        Log::error("no random bytes for the device identifier");
        // Nothing is remembered here, so the next call tries again.
        return {};
    }
    // A failed write is just logged: the identifier then holds for this process through the table,
    // and a later one may get another.
    if (!file.write(*identifier + "\n"))
        Log::warning("the device identifier could not be kept in " + file.path().string());
    return known[home] = *identifier;
}

std::string DeviceIdentity::machineIdentifier()
{
    return systemInfo().machine;
}

std::string DeviceIdentity::deviceName()
{
    std::array<char, 256> name {};
    // The last byte is kept out of the call and stays zero, so a name that fills the buffer is
    // still terminated.
    if (::gethostname(name.data(), name.size() - 1) != 0)
        return "localhost";
    return name.data();
}

std::string DeviceIdentity::systemName()
{
    return systemInfo().sysname;
}
std::string DeviceIdentity::systemVersion()
{
    return systemInfo().release;
}

} // namespace veltrane
