/*
 * Builds the escaped copy in a single pass, so the ampersands it inserts are not escaped again.
 * Text that already holds entities is escaped a second time: the ampersand of an existing entity
 * is itself replaced.
 */
#include "Platform/MarkupText.h"

namespace veltrane {

std::string MarkupText::escaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char character : text) {
        switch (character) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            // The numeric form reads the same in XML and in HTML.
            escaped += "&#39;";
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

} // namespace veltrane
