#include "Platform/DeviceIdentity.h"

#include "Platform/Log.h"
#include "Platform/Sandbox.h"
#include "Platform/StoreFile.h"

#include <openssl/evp.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace veltrane {

namespace {

    std::string readMachineId()
    {
        for (const char* path : { "/etc/machine-id", "/var/lib/dbus/machine-id" }) {
            std::ifstream file(path);
            std::string id;
            if (file && std::getline(file, id) && !id.empty())
                return id;
        }
        return "no-machine-id";
    }

    std::string sha1Hex(const std::string& text)
    {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
        unsigned int length = 0;
        EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha1(), nullptr);
        static constexpr char hex[] = "0123456789abcdef";
        std::string out;
        for (unsigned int index = 0; index < length; ++index) {
            out.push_back(hex[digest[index] >> 4]);
            out.push_back(hex[digest[index] & 15]);
        }
        return out;
    }

    bool isIdentifier(std::string_view text)
    {
        return text.size() == 40 && std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        });
    }

    // Identifiers already read, by home: building an address asks for it often.
    std::mutex knownLock;
    std::map<std::filesystem::path, std::string>& knownIdentifiers()
    {
        static auto* known = new std::map<std::filesystem::path, std::string>();
        return *known;
    }

    utsname systemInfo()
    {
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
        if (text.ends_with('\n'))
            text.remove_suffix(1);
        if (isIdentifier(text))
            return known[home] = std::string(text);
        file.markUnreadable("it holds no device identifier");
    }
    // The home's first start (or a damaged file): the identifier it has been known by so far.
    std::string identifier = sha1Hex(readMachineId() + "\n" + home.string());
    if (!file.write(identifier + "\n", 0600))
        Log::warning("the device identifier could not be kept in " + file.path().string());
    return known[home] = identifier;
}

std::string DeviceIdentity::machineIdentifier()
{
    return systemInfo().machine;
}

std::string DeviceIdentity::deviceName()
{
    std::array<char, 256> name {};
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
