// The company directory's answers, in either form: the text form's parser alone, and the answer
// turned into the list's sections as the directory and the search results read it.
#include "Contacts/CompanyDirectoryList.h"
#include "Contacts/OpenStepPlistParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view body(reinterpret_cast<const char*>(data), size);
    (void)OpenStepPlistParser::parse(body);
    for (auto kind : { CompanyDirectoryList::Kind::Directory, CompanyDirectoryList::Kind::Search }) {
        auto list = CompanyDirectoryList::fromAnswer(body, kind);
        if (!list)
            continue;
        for (std::size_t section = 0; section < list->sectionCount(); ++section) {
            (void)list->positionOf(list->titles()[section]);
            for (std::size_t row = 0; row < list->namesIn(section).size(); ++row)
                (void)list->person(section, row);
        }
    }
    return 0;
}
