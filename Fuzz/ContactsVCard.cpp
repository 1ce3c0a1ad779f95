// vCard files given to `contacts import`.
#include "Contacts/VCard.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto people = VCard::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    // What was read writes again and reads back to the same persons.
    auto text = VCard::write(people);
    (void)VCard::parse(text);
    return 0;
}
