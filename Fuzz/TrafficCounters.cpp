// Staged counter files and /proc/stat are read as text: neither reader may crash on any input.
#include "Platform/BootTime.h"
#include "Platform/FileInterfaceCounters.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)veltrane::FileInterfaceCounters::parse(text);
    (void)veltrane::BootTime::parseProcStat(text);
    return 0;
}
