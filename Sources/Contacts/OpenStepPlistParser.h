#pragma once

#include "Platform/PlistValue.h"

#include <unicode/umachine.h>

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// The older text form of property lists that a directory server may still answer with:
//   { "L" = ( { name = "李娜"; phone = 13512345678; }, ); }
// dictionaries of `key = value;`, arrays of comma-separated values, quoted strings with backslash
// escapes (\n, \", \\, octal \101, \U4e2d, a surrogate pair \UD83D\UDE00), unquoted words, <hex data> and comments.
// Everything reads as strings, dictionaries, arrays and data, as the form has no other kinds. Outside input: anything
// else gives nothing (and a reason), never a crash; nesting is bounded.
class OpenStepPlistParser {
public:
    static std::optional<PlistValue> parse(std::string_view text, std::string* error = nullptr);

    static constexpr int maximumDepth = 256;

private:
    explicit OpenStepPlistParser(std::string_view text)
        : _text(text)
    {
    }

    std::optional<PlistValue> value(int depth);
    std::optional<PlistValue> dictionary(int depth);
    std::optional<PlistValue> array(int depth);
    std::optional<std::string> quoted();
    std::optional<std::string> unquoted();
    std::optional<PlistValue> data();
    bool escape(std::string& out);
    // The one to four hexadecimal digits of a \\U escape, as a UTF-16 code unit.
    std::optional<UChar> codeUnit();
    void skipSpaceAndComments();
    bool atEnd() const { return _at >= _text.size(); }
    char peek() const { return atEnd() ? '\0' : _text[_at]; }
    bool fail(std::string reason);

    std::string_view _text;
    std::size_t _at = 0;
    std::string _error;
};

} // namespace veltrane
