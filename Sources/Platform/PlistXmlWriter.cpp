/*
 * Turns a value tree into XML text by appending to one growing string in a single recursive pass.
 * The writer object dispatches on the kind of a value; arrays and dictionaries call back into that
 * dispatch one level deeper, and the depth sets both the indentation and the nesting check. A
 * false result travels straight up through the recursion with the reason left in the writer. The
 * text gathered so far is then incomplete, and the public function discards it. Strings and keys
 * share one escaping path, while numbers and dates are written as they are.
 */
#include "Platform/PlistXmlWriter.h"

#include "Platform/PlistDateText.h"
#include "Platform/Utf8Text.h"

#include <cmath>
#include <cstdio>

namespace veltrane {

namespace {

    constexpr std::string_view header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                        "<plist version=\"1.0\">\n";

    class Writer {
    public:
        Writer(std::size_t maximumDepth)
            : _maximumDepth(maximumDepth)
        {
        }

        // Both are read by write after the recursion: the output on success, the failure when
        // value returns false.
        std::string out;
        std::string failure;

        bool value(const PlistValue& item, std::size_t depth)
        {
            switch (item.kind()) {
            case PlistValue::Kind::String:
                return element("string", item.string(), depth);
            case PlistValue::Kind::Integer:
                return leaf("integer", item.text(), depth);
            case PlistValue::Kind::Real:
                return leaf("real", realText(item.real()), depth);
            case PlistValue::Kind::Boolean:
                indent(depth);
                out += item.boolean() ? "<true/>\n" : "<false/>\n";
                return true;
            case PlistValue::Kind::Date:
                return leaf("date", PlistDateText::format(item.date().secondsSince1970), depth);
            case PlistValue::Kind::Data:
                data(item.data(), depth);
                return true;
            case PlistValue::Kind::Uid: // XML has no UID: the keyed archivers' dictionary form
                return dictionary(
                    PlistDictionary { { "CF$UID", static_cast<unsigned long long>(item.uid().value) } }, depth);
            case PlistValue::Kind::Array:
                return array(item.array(), depth);
            case PlistValue::Kind::Dictionary:
                return dictionary(item.dictionary(), depth);
            }
            // Reached only by a kind outside the cases above. No failure text is set, so the
            // reported error ends after its fixed prefix.
            return false;
        }

    private:
        void indent(std::size_t depth) { out.append(depth, '\t'); }

        // Does no escaping, so it suits only text without '&' or '<', such as numbers and dates.
        // Text from the outside has to go through element.
        bool leaf(std::string_view name, std::string_view text, std::size_t depth)
        {
            indent(depth);
            out += '<';
            out += name;
            out += '>';
            out += text;
            out += "</";
            out += name;
            out += ">\n";
            return true;
        }

        // Escapes while writing, so a refused text leaves an opened tag behind in the output. That
        // does no harm, because the false result makes write drop the whole string.
        bool element(std::string_view name, const std::string& text, std::size_t depth)
        {
            indent(depth);
            out += '<';
            out += name;
            out += '>';
            if (!escaped(text))
                return false;
            out += "</";
            out += name;
            out += ">\n";
            return true;
        }

        // Property-list text is Unicode: bytes that are no UTF-8 (a damaged file may hold them)
        // become U+FFFD, so that what we write always reads back.
        bool escaped(const std::string& text)
        {
            // The repaired copy is a temporary that lives until the call returns, which is long
            // enough for the view passed down.
            if (!Utf8Text::isValid(text))
                return escapedValid(Utf8Text::withReplacements(text));
            return escapedValid(text);
        }

        bool escapedValid(std::string_view text)
        {
            // Marks the start of the run not yet copied, so ordinary text is appended in
            // stretches. For "a<b" the loop appends "a" and "&lt;" and moves the mark to 2, and
            // the append after the loop adds "b".
            std::size_t plain = 0;
            for (std::size_t at = 0; at < text.size(); ++at) {
                auto byte = static_cast<unsigned char>(text[at]);
                const char* replacement = nullptr;
                if (byte == '&')
                    replacement = "&amp;";
                else if (byte == '<')
                    replacement = "&lt;";
                else if (byte == '>')
                    replacement = "&gt;";
                else if (byte == '\r')
                    replacement = "&#13;"; // a raw one would read back as a line feed
                else if ((byte < 0x20 && byte != '\t' && byte != '\n') || isNonCharacter(text, at))
                    return refuse(byte);
                if (!replacement)
                    continue;
                out.append(text.substr(plain, at - plain));
                out += replacement;
                plain = at + 1;
            }
            out.append(text.substr(plain));
            return true;
        }

        // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are no XML characters either.
        static bool isNonCharacter(std::string_view text, std::size_t at)
        {
            // Relies on valid UTF-8, where EF can only begin a three-byte character, so a match
            // cannot start in the middle of another one. The mask drops the lowest bit to accept
            // BE and BF with one comparison.
            return static_cast<unsigned char>(text[at]) == 0xEF && at + 2 < text.size()
                && static_cast<unsigned char>(text[at + 1]) == 0xBF
                && (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xBE;
        }

        bool refuse(unsigned byte)
        {
            char code[16];
            // Control characters arrive as their own code, so byte 0x01 is reported as U+0001. A
            // byte from 0x80 up comes from the non-character test and is only a lead byte, so it
            // is not printed as a code.
            std::snprintf(code, sizeof code, "U+%04X", byte < 0x80 ? byte : 0xFFFE);
            failure = std::string("a text holds ") + code + ", which XML cannot carry";
            return false;
        }

        static std::string realText(double number)
        {
            // The special values are spelled out because printf would write "inf", and a plain "0"
            // or "-0" for zero. The sign of zero is read with signbit, since -0.0 compares equal
            // to 0.
            if (std::isnan(number))
                return "nan";
            if (std::isinf(number))
                return number > 0 ? "+infinity" : "-infinity";
            if (number == 0)
                return std::signbit(number) ? "-0.0" : "0.0";
            // Seventeen significant digits are enough to read the same double back; 0.1 goes out
            // as 0.10000000000000001. The longest form has 24 characters, well inside the buffer.
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", number);
            return text;
        }

        void data(const PlistData& bytes, std::size_t depth)
        {
            static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            indent(depth);
            out += "<data>\n";
            // Lines narrow as the value sits deeper, keeping the whole line near 76 columns.
            std::size_t width = depth < 9 ? 76 - 8 * depth : 8;
            std::string line;
            for (std::size_t at = 0; at < bytes.size(); at += 3) {
                // Three bytes are packed into 24 bits and cut into four 6-bit indexes. Missing
                // bytes stay zero and their places become '=': the single byte 0x4D gives indexes
                // 19 and 16, written as "TQ==".
                std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16;
                std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
                if (count > 1)
                    group |= static_cast<std::uint32_t>(bytes[at + 1]) << 8;
                if (count > 2)
                    group |= bytes[at + 2];
                line += digits[(group >> 18) & 63];
                line += digits[(group >> 12) & 63];
                line += count > 1 ? digits[(group >> 6) & 63] : '=';
                line += count > 2 ? digits[group & 63] : '=';
                if (line.size() >= width) {
                    indent(depth);
                    out += line;
                    out += '\n';
                    line.clear();
                }
            }
            // Writes the last, shorter line. It is skipped when the bytes filled their lines
            // exactly or when there were none, so no blank line appears.
            if (!line.empty()) {
                indent(depth);
                out += line;
                out += '\n';
            }
            indent(depth);
            out += "</data>\n";
        }

        bool array(const PlistArray& items, std::size_t depth)
        {
            // Checked before anything is appended and also for an empty array, so an empty
            // container at the limit is refused just as a filled one is.
            if (!enter(depth))
                return false;
            indent(depth);
            if (items.empty()) {
                out += "<array/>\n";
                return true;
            }
            out += "<array>\n";
            for (const auto& item : items)
                if (!value(item, depth + 1))
                    return false;
            indent(depth);
            out += "</array>\n";
            return true;
        }

        bool dictionary(const PlistDictionary& entries, std::size_t depth)
        {
            if (!enter(depth))
                return false;
            indent(depth);
            if (entries.empty()) {
                out += "<dict/>\n";
                return true;
            }
            out += "<dict>\n";
            // A key and its value sit at the same depth as siblings, in the order the dictionary
            // iterates. The key is escaped like any string and can refuse the whole write.
            for (const auto& [key, item] : entries)
                if (!element("key", key, depth + 1) || !value(item, depth + 1))
                    return false;
            indent(depth);
            out += "</dict>\n";
            return true;
        }

        bool enter(std::size_t depth)
        {
            // Depth counts from 0, so a maximum of 2 admits containers at depths 0 and 1, the same
            // two levels PlistXmlScan admits. A maximum of 0 still allows a single plain value.
            if (depth < _maximumDepth)
                return true;
            failure = "nested too deeply";
            return false;
        }

        std::size_t _maximumDepth;
    };

} // namespace

std::optional<std::string> PlistXmlWriter::write(const PlistValue& value, std::size_t maximumDepth, std::string* error)
{
    Writer writer(maximumDepth);
    writer.out.reserve(4096);
    writer.out += header;
    // The top value starts at depth 0, so it stands at the left margin although it lies inside the
    // plist element.
    if (!writer.value(value, 0)) {
        if (error)
            *error = "cannot write the property list: " + writer.failure;
        return std::nullopt;
    }
    writer.out += "</plist>\n";
    // The string is a member of a local object, which a plain return would copy; the move hands
    // over its buffer.
    return std::move(writer.out);
}

} // namespace veltrane
