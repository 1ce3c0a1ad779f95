// Record files of the APN lists are read back from the documents directory, where anything may have
// been put: the parser must never crash, and what it accepts must write back to the same bytes.
#include "APNSwitch/ApnInfo.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto record = veltrane::ApnInfo::fromRecordText(text)) {
        if (record->recordText() != text)
            std::abort();
        (void)record->isActive();
    }
    return 0;
}
