// The ledger file is read back at every start: a damaged or foreign file must give no ledger,
// never a crash, and whatever it does read must archive again.
#include "Traffic/FlowDataArchive.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto records = veltrane::FlowDataArchive::unarchive(std::string_view(reinterpret_cast<const char*>(data), size));
    if (records) {
        auto again = veltrane::FlowDataArchive::unarchive(veltrane::FlowDataArchive::archive(*records).toBinary());
        if (!again || again->size() != records->size())
            __builtin_trap();
        for (std::size_t index = 0; index < records->size(); ++index) {
            auto expected = (*records)[index];
            // libplist re-encodes text that is not valid UTF-8, so only plain ASCII keys must survive as they are.
            bool plainKey = std::all_of(expected.key().begin(), expected.key().end(),
                [](char character) { return character > 0 && static_cast<unsigned char>(character) < 0x80; });
            if (!plainKey)
                expected.setKey((*again)[index].key());
            if ((*again)[index] != expected)
                __builtin_trap();
        }
    }
    return 0;
}
