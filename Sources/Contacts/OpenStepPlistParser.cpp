/*
 * Reads the brace-and-parenthesis form of a property list by recursive descent. One position moves
 * forward through the text: value() looks at the next character and picks the reader for it, and
 * dictionary() and array() call value() again for what they hold, one level deeper. Whatever fails
 * records a reason and returns nothing, and the callers pass that up at once, so no partial result
 * comes out. Unquoted words, numbers among them, come out as strings.
 */
#include "Contacts/OpenStepPlistParser.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cctype>

namespace veltrane {

namespace {

    bool isWordCharacter(unsigned char c)
    {
        // Letters, digits and the punctuation the form allows unquoted; bytes of UTF-8 sequences too,
        // since servers write names unquoted.
        return std::isalnum(c) || c == '_' || c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-'
            || c >= 0x80;
    }

    int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // The macro writes without checking, so the code point must be a valid one; escape() replaces
    // lone surrogates before it calls this.
    void appendUtf8(std::string& out, UChar32 codePoint)
    {
        char bytes[U8_MAX_LENGTH];
        std::size_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, codePoint);
        out.append(bytes, length);
    }

} // namespace

std::optional<PlistValue> OpenStepPlistParser::parse(std::string_view text, std::string* error)
{
    OpenStepPlistParser parser(text);
    // A byte-order mark at the start is no part of the text.
    if (text.starts_with("\xEF\xBB\xBF"))
        parser._at = 3;
    auto root = parser.value(0);
    if (root) {
        // Only spaces and comments may follow the root: "{} x" is refused as a whole, although the
        // dictionary itself was read.
        parser.skipSpaceAndComments();
        if (!parser.atEnd()) {
            parser.fail("text after the end of the property list");
            root.reset();
        }
    }
    // The caller's string is written on failure only and keeps its old content after a success.
    if (!root && error)
        *error = parser._error;
    return root;
}

bool OpenStepPlistParser::fail(std::string reason)
{
    // The first reason is kept, with the position reached in bytes from the start of the text, a
    // byte-order mark included. The result is always false, so that escape() can return it
    // directly.
    if (_error.empty())
        _error = std::move(reason) + " at byte " + std::to_string(_at);
    return false;
}

void OpenStepPlistParser::skipSpaceAndComments()
{
    // Loops because spaces and comments may follow each other in any mixture. A comment that is
    // never closed runs to the end of the text without an error of its own; a reader that still
    // needs something then fails there.
    while (!atEnd()) {
        char c = peek();
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++_at;
        } else if (_text.substr(_at, 2) == "//") {
            auto end = _text.find('\n', _at);
            _at = end == std::string_view::npos ? _text.size() : end + 1;
        } else if (_text.substr(_at, 2) == "/*") {
            auto end = _text.find("*/", _at + 2);
            _at = end == std::string_view::npos ? _text.size() : end + 2;
        } else {
            return;
        }
    }
}

std::optional<PlistValue> OpenStepPlistParser::value(int depth)
{
    // Each level of nesting uses call stack, so the depth is bounded here, where every nested
    // value passes. The root has depth 0.
    if (depth > maximumDepth) {
        fail("nested too deeply");
        return std::nullopt;
    }
    skipSpaceAndComments();
    switch (peek()) {
    case '{':
        return dictionary(depth);
    case '(':
        return array(depth);
    case '<':
        return data();
    case '"':
    case '\'': {
        auto text = quoted();
        return text ? std::optional<PlistValue>(PlistValue(std::move(*text))) : std::nullopt;
    }
    default: {
        auto text = unquoted();
        return text ? std::optional<PlistValue>(PlistValue(std::move(*text))) : std::nullopt;
    }
    }
}

std::optional<PlistValue> OpenStepPlistParser::dictionary(int depth)
{
    ++_at; // '{'
    PlistDictionary entries;
    while (true) {
        skipSpaceAndComments();
        // Checked at the head of the loop, which covers both the empty dictionary and a closing
        // brace after the last ";".
        if (peek() == '}') {
            ++_at;
            return PlistValue(std::move(entries));
        }
        // A key is a string, quoted or not; any other kind of value in its place ends in an error.
        std::optional<std::string> key = (peek() == '"' || peek() == '\'') ? quoted() : unquoted();
        if (!key)
            return std::nullopt;
        skipSpaceAndComments();
        if (peek() != '=') {
            fail("a dictionary key without \"=\"");
            return std::nullopt;
        }
        ++_at;
        auto item = value(depth + 1);
        if (!item)
            return std::nullopt;
        entries.set(std::move(*key), std::move(*item));
        skipSpaceAndComments();
        // The ";" may be missing just before the closing brace: "{a=1}" and "{a=1;}" read the
        // same, while "{a=1 b=2}" fails.
        if (peek() == ';') {
            ++_at;
        } else if (peek() != '}') {
            fail("a dictionary entry without \";\"");
            return std::nullopt;
        }
    }
}

std::optional<PlistValue> OpenStepPlistParser::array(int depth)
{
    ++_at; // '('
    PlistArray items;
    while (true) {
        skipSpaceAndComments();
        // Also reached after a comma, so "(a, b,)" has two items, the same as "(a, b)".
        if (peek() == ')') {
            ++_at;
            return PlistValue(std::move(items));
        }
        auto item = value(depth + 1);
        if (!item)
            return std::nullopt;
        items.push_back(std::move(*item));
        skipSpaceAndComments();
        if (peek() == ',') {
            ++_at;
        } else if (peek() != ')') {
            fail("array items without \",\"");
            return std::nullopt;
        }
    }
}

std::optional<std::string> OpenStepPlistParser::quoted()
{
    // Only the same kind of quote closes the string, so an apostrophe can stand unescaped between
    // double quotes. Other bytes are copied as they are, line breaks and UTF-8 sequences included.
    char quote = _text[_at++];
    std::string out;
    while (!atEnd()) {
        char c = _text[_at++];
        if (c == quote)
            return out;
        if (c == '\\') {
            if (!escape(out))
                return std::nullopt;
            continue;
        }
        out += c;
    }
    fail("a string without its closing quote");
    return std::nullopt;
}

std::optional<UChar> OpenStepPlistParser::codeUnit()
{
    unsigned unit = 0;
    int digits = 0;
    // Takes one to four digits and stops at the first character that is not hexadecimal: "41z"
    // gives 4 * 16 + 1 = 0x41 and leaves the "z". Four digits reach at most 0xFFFF, so the cast
    // loses nothing.
    while (digits < 4 && !atEnd() && hexValue(peek()) >= 0) {
        unit = unit * 16 + static_cast<unsigned>(hexValue(_text[_at++]));
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return static_cast<UChar>(unit);
}

bool OpenStepPlistParser::escape(std::string& out)
{
    if (atEnd())
        return fail("a backslash at the end");
    char c = _text[_at++];
    switch (c) {
    case 'n':
        out += '\n';
        return true;
    case 't':
        out += '\t';
        return true;
    case 'r':
        out += '\r';
        return true;
    case 'a':
        out += '\a';
        return true;
    case 'b':
        out += '\b';
        return true;
    case 'f':
        out += '\f';
        return true;
    case 'v':
        out += '\v';
        return true;
    case 'U':
    case 'u': {
        auto unit = codeUnit();
        if (!unit)
            return fail("\\U without hexadecimal digits");
        UChar32 codePoint = *unit;
        // Characters beyond the first 65536 are written as two escapes, a surrogate pair.
        auto next = _text.substr(_at, 2);
        if (U16_IS_LEAD(*unit) && (next == "\\U" || next == "\\u")) {
            auto rewind = _at;
            _at += 2;
            auto trail = codeUnit();
            if (trail && U16_IS_TRAIL(*trail))
                codePoint = U16_GET_SUPPLEMENTARY(*unit, *trail);
            else
                _at = rewind;
        }
        // A surrogate left without its partner has no UTF-8 form, so the replacement character
        // takes its place.
        appendUtf8(out, U_IS_SURROGATE(codePoint) ? 0xFFFD : codePoint);
        return true;
    }
    default:
        // One to three octal digits make one byte: "\101" is 1 * 64 + 0 * 8 + 1 = 65, the letter
        // A. Three digits can reach 511, so only the low eight bits are kept.
        if (c >= '0' && c <= '7') {
            unsigned byte = static_cast<unsigned>(c - '0');
            for (int digits = 1; digits < 3 && !atEnd() && peek() >= '0' && peek() <= '7'; ++digits)
                byte = byte * 8 + static_cast<unsigned>(_text[_at++] - '0');
            out += static_cast<char>(byte & 0xFF);
            return true;
        }
        out += c; // \" \' \\ and any other character stand for themselves
        return true;
    }
}

std::optional<std::string> OpenStepPlistParser::unquoted()
{
    std::size_t start = _at;
    while (!atEnd() && isWordCharacter(static_cast<unsigned char>(peek())))
        ++_at;
    // An empty word is an error, which is how a missing value shows: in "{a = ;}" the reader
    // stands at the ";" and finds nothing to take.
    if (_at == start) {
        fail(atEnd() ? "the text ends where a value should be" : "an unexpected character");
        return std::nullopt;
    }
    return std::string(_text.substr(start, _at - start));
}

std::optional<PlistValue> OpenStepPlistParser::data()
{
    ++_at; // '<'
    std::string bytes;
    // Holds the first digit of a pair until the second arrives, and -1 between pairs. Spaces may
    // fall anywhere, even inside a pair: "<0 f>" is the single byte 0 * 16 + 15 = 15.
    int high = -1;
    while (!atEnd()) {
        char c = _text[_at++];
        if (c == '>') {
            // A digit still waiting for its partner would be half a byte, so the data is refused
            // rather than padded.
            if (high >= 0) {
                fail("data with an odd number of hexadecimal digits");
                return std::nullopt;
            }
            return PlistValue(PlistData { bytes.begin(), bytes.end() });
        }
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        int digit = hexValue(c);
        if (digit < 0) {
            fail("data that is not hexadecimal");
            return std::nullopt;
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes += static_cast<char>(high * 16 + digit);
            high = -1;
        }
    }
    fail("data without its closing \">\"");
    return std::nullopt;
}

} // namespace veltrane
