// The dev server's address-book handlers take whole bodies from the network: the backup body
// and the id map must be refused or applied, never crash, whatever arrives.
#include "DevServer/AddressBookBackup.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace veltrane;
using namespace veltrane::devserver;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the handler, so one corpus covers both.
    std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const PlistArray state = {
        PlistValue(PlistDictionary { { "200", 1 }, { "100", "NEW" }, { "0", "甲" } }),
        PlistValue(PlistDictionary { { "200", 2 }, { "100", "UPDATE" }, { "0", "乙" } }),
    };
    std::string reason;
    if (data[0] % 2 == 0) {
        if (auto upload = AddressBookBackup::parseUpload(body, &reason)) {
            auto next = AddressBookBackup::applyChanges(state, upload->content);
            (void)PlistValue(std::move(next)).toXml();
        }
    } else {
        if (auto idMap = AddressBookBackup::parseIdMap(body, &reason)) {
            auto next = AddressBookBackup::applyIdMap(state, *idMap);
            (void)PlistValue(std::move(next)).toXml();
        }
    }
    return 0;
}
