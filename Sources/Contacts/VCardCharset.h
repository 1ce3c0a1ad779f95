#pragma once

#include <string>
#include <string_view>

namespace veltrane {

// Which encoding the bytes of a vCard file are in, decided through ICU. Windows programs write
// byte-order marks and UTF-16; older phones write 8-bit text in their own code page and say so
// nowhere, so a card's undeclared 8-bit text is weighed before it is read.
class VCardCharset {
public:
    struct FileText {
        std::string text; // UTF-8 when `encoding` is set, else the bytes as they are
        std::string encoding; // what the file announced or showed itself to be ("UTF-16LE"); empty otherwise
    };
    // A byte-order mark (UTF-8, UTF-16, UTF-32) is read and removed, and UTF-16 without one is
    // recognised by the NUL bytes its ASCII characters carry. Any other file comes back as it is:
    // its 8-bit text is decided card by card.
    static FileText fileText(std::string_view bytes);

    // The legacy encoding that 8-bit text without a charset is in: GB18030 when the bytes read as
    // Chinese text (our users' phones), else a Cyrillic or Greek code page when ICU's detector is
    // sure of one, else Windows-1252.
    static std::string legacyEncodingOf(std::string_view bytes);
    // The bytes convert as GB18030 without a fault, into Han characters and CJK punctuation only,
    // most of them from the common (GB2312) set, as names and addresses are.
    static bool readsAsChinese(std::string_view bytes);

    // Whether ICU has a converter of that name.
    static bool isKnown(std::string_view charset);
    // UTF-8 and its ASCII subset: names that say nothing about 8-bit text in another code page.
    static bool isUnicode(std::string_view charset);
};

} // namespace veltrane
