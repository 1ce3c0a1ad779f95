// Property lists arrive from servers and files: the reader must reject anything malformed.
#include "Platform/PlistValue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto parsed = veltrane::PlistValue::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parsed) {
        // Whatever we read, we write in a form that reads back, and writing that again changes nothing
        // (what we write is well-formed XML in one spelling).
        auto xml = parsed->toXml();
        if (!xml.empty()) {
            auto again = veltrane::PlistValue::parse(xml);
            if (!again || again->toXml() != xml)
                __builtin_trap();
        }
        auto binary = parsed->toBinary();
        if (!binary.empty() && binary.size() <= veltrane::PlistValue::maximumBinaryBytes
            && !veltrane::PlistValue::parse(binary))
            __builtin_trap();
    }
    return 0;
}
