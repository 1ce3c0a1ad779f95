#include "Platform/DeviceIdentity.h"

#include "Platform/Sandbox.h"

#include <openssl/evp.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>

namespace veltrane {

namespace {

std::string readMachineId()
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream file(path);
        std::string id;
        if (file && std::getline(file, id) && !id.empty())
            return id;
    }
    return "no-machine-id";
}

std::string sha1Hex(const std::string& text)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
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

utsname systemInfo()
{
    utsname info{};
    ::uname(&info);
    return info;
}

} // namespace

std::string DeviceIdentity::uniqueIdentifier()
{
    return sha1Hex(readMachineId() + "\n" + Sandbox::home().string());
}

std::string DeviceIdentity::machineIdentifier() { return systemInfo().machine; }

std::string DeviceIdentity::deviceName()
{
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0)
        return "localhost";
    return name.data();
}

std::string DeviceIdentity::systemName() { return systemInfo().sysname; }
std::string DeviceIdentity::systemVersion() { return systemInfo().release; }

} // namespace veltrane
