// Property lists arrive from servers and files: the reader must reject anything malformed.
#include "Platform/PlistValue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto parsed = veltrane::PlistValue::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parsed) {
        auto again = veltrane::PlistValue::parse(parsed->toXml());
        (void)again;
        (void)parsed->toBinary();
    }
    return 0;
}
