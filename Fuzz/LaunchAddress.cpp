// Launch addresses come from other programs and web pages. Splitting one into its query and the
// server it names must never crash, and the server address must keep the scheme it is given.
#include "Core/AppDelegate.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string address(reinterpret_cast<const char*>(data), size);
    auto params = veltrane::AppDelegate::parseUrlParams(address);
    if (params && address.find('?') == std::string::npos)
        __builtin_trap();
    auto server = veltrane::AppDelegate::serverUrlForAddress(address);
    if (server.rfind("http://", 0) != 0)
        __builtin_trap();
    return 0;
}
