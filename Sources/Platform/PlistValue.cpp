#include "Platform/PlistValue.h"

#include "Platform/AtomicFile.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <fstream>
#include <memory>
#include <sstream>

namespace veltrane {

namespace {

// Seconds between the Unix epoch and the property-list epoch (2001-01-01).
constexpr double propertyListEpoch = 978307200.0;

struct NodeDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// libplist recurses without a limit; reject deep XML before it reaches the parser.
bool xmlDepthWithinLimit(std::string_view xml, std::size_t limit)
{
    std::size_t depth = 0;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        auto rest = xml.substr(at + 1);
        bool closing = !rest.empty() && rest.front() == '/';
        if (closing)
            rest.remove_prefix(1);
        std::size_t nameLength = rest.starts_with("array") ? 5 : rest.starts_with("dict") ? 4 : 0;
        if (nameLength == 0)
            continue;
        auto tail = rest.substr(nameLength);
        auto end = tail.find('>');
        if (end == std::string_view::npos)
            return true; // let the parser reject the truncated tag
        bool selfClosing = end > 0 && tail[end - 1] == '/';
        if (closing) {
            if (depth > 0)
                --depth;
        } else if (!selfClosing && (end == 0 || tail[0] == ' ' || tail[0] == '\t' || tail[0] == '\n' || tail[0] == '\r')) {
            if (++depth > limit)
                return false;
        }
    }
    return true;
}

// libplist asserts (and so aborts) on a NUL inside a dictionary key. XML may not hold NUL at all;
// in a binary list, every string object is checked before libplist sees it.
bool xmlFreeOfNul(std::string_view xml)
{
    if (xml.find('\0') != std::string_view::npos)
        return false;
    for (std::size_t at = xml.find("&#"); at != std::string_view::npos; at = xml.find("&#", at + 2)) {
        std::size_t digit = at + 2;
        bool hex = digit < xml.size() && (xml[digit] == 'x' || xml[digit] == 'X');
        if (hex)
            ++digit;
        while (digit < xml.size() && xml[digit] == '0')
            ++digit;
        if (digit < xml.size() && xml[digit] == ';')
            return false; // a character reference to U+0000
    }
    return true;
}

std::uint64_t readBigEndian(std::string_view bytes, std::size_t offset, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t index = 0; index < width; ++index)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + index]);
    return value;
}

bool binaryStringsFreeOfNul(std::string_view bytes)
{
    constexpr std::size_t headerSize = 8, trailerSize = 32;
    if (bytes.size() < headerSize + trailerSize)
        return false;
    std::size_t trailer = bytes.size() - trailerSize;
    std::size_t offsetSize = static_cast<unsigned char>(bytes[trailer + 6]);
    std::uint64_t objectCount = readBigEndian(bytes, trailer + 8, 8);
    std::uint64_t tableOffset = readBigEndian(bytes, trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || tableOffset > trailer || objectCount > (trailer - tableOffset) / offsetSize)
        return false;
    for (std::uint64_t object = 0; object < objectCount; ++object) {
        std::uint64_t at = readBigEndian(bytes, tableOffset + object * offsetSize, offsetSize);
        if (at < headerSize || at >= trailer)
            return false;
        unsigned marker = static_cast<unsigned char>(bytes[at]);
        unsigned kind = marker >> 4;
        if (kind != 0x5 && kind != 0x6)
            continue;
        std::uint64_t count = marker & 0xF;
        std::uint64_t start = at + 1;
        if (count == 0xF) { // the length follows as an integer object
            if (start >= trailer || (static_cast<unsigned char>(bytes[start]) >> 4) != 0x1)
                return false;
            std::size_t width = std::size_t{1} << (bytes[start] & 0x3);
            if (start + 1 + width > trailer)
                return false;
            count = readBigEndian(bytes, start + 1, width);
            start += 1 + width;
        }
        std::size_t unit = kind == 0x5 ? 1 : 2;
        if (count > (trailer - start) / unit)
            return false;
        for (std::uint64_t index = 0; index < count; ++index)
            if (readBigEndian(bytes, start + index * unit, unit) == 0)
                return false;
    }
    return true;
}

std::optional<PlistValue> fromNode(plist_t node, std::size_t depth)
{
    if (depth > PlistValue::maximumDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return PlistValue(flag != 0);
    }
    case PLIST_UINT: {
        std::uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        return PlistValue(PlistValue(static_cast<long long>(bits)));
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return PlistValue(number);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        // The pointer form keeps the stored length; the copying getter asserts on embedded NULs.
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return PlistValue(std::string(text ? text : "", text ? length : 0));
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        PlistData data(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length);
        std::free(bytes);
        return PlistValue(std::move(data));
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        return PlistValue(PlistDate{propertyListEpoch + seconds + microseconds / 1e6});
    }
    case PLIST_UID: {
        std::uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return PlistValue(PlistUid{uid});
    }
    case PLIST_ARRAY: {
        // The iterator, not indexed access: libplist finds an index by walking from the start.
        PlistArray items;
        items.reserve(plist_array_get_size(node));
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        bool ok = true;
        for (;;) {
            plist_t child = nullptr;
            plist_array_next_item(node, iterator, &child);
            if (!child)
                break;
            auto item = fromNode(child, depth + 1);
            if (!item) {
                ok = false;
                break;
            }
            items.push_back(std::move(*item));
        }
        std::free(iterator);
        if (!ok)
            return std::nullopt;
        return PlistValue(std::move(items));
    }
    case PLIST_DICT: {
        PlistDictionary entries;
        entries.reserve(plist_dict_get_size(node));
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t child = nullptr;
            plist_dict_next_item(node, iterator, &key, &child);
            if (!child) {
                std::free(key);
                break;
            }
            auto value = fromNode(child, depth + 1);
            if (!value) {
                std::free(key);
                ok = false;
                break;
            }
            // libplist has already folded duplicate keys (the last wins), so no lookup is needed.
            entries.append(std::string(key ? key : ""), std::move(*value));
            std::free(key);
        }
        std::free(iterator);
        if (!ok)
            return std::nullopt;
        return PlistValue(std::move(entries));
    }
    default:
        return std::nullopt;
    }
}

// Property-list text is Unicode: bytes that are no UTF-8 (a damaged file may hold them) become
// U+FFFD, so that what we write always reads back.
std::string asUnicodeText(const std::string& text)
{
    auto continuation = [&](std::size_t at) { return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    std::string clean;
    clean.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        unsigned lead = static_cast<unsigned char>(text[at]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && lead != 0xC0 && lead != 0xC1 && lead <= 0xF4;
        for (std::size_t next = 1; valid && next < length; ++next)
            valid = continuation(at + next);
        if (valid && length == 3) {
            unsigned second = static_cast<unsigned char>(text[at + 1]);
            valid = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second >= 0xA0); // overlong, surrogate
        } else if (valid && length == 4) {
            unsigned second = static_cast<unsigned char>(text[at + 1]);
            valid = !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second >= 0x90);
        }
        if (valid) {
            clean.append(text, at, length);
            at += length;
        } else {
            clean += "\xEF\xBF\xBD";
            ++at;
        }
    }
    return clean;
}

plist_t toNode(const PlistValue& value)
{
    switch (value.kind()) {
    case PlistValue::Kind::String:
        return plist_new_string(asUnicodeText(value.string()).c_str());
    case PlistValue::Kind::Integer:
        return plist_new_uint(value.integer().bits);
    case PlistValue::Kind::Real:
        return plist_new_real(value.real());
    case PlistValue::Kind::Boolean:
        return plist_new_bool(value.boolean());
    case PlistValue::Kind::Date: {
        // libplist keeps 32-bit seconds (about 1933-2069); dates outside are pinned to its ends.
        double sinceEpoch = value.date().secondsSince1970 - propertyListEpoch;
        constexpr double earliest = std::numeric_limits<std::int32_t>::min() + 1.0;
        constexpr double latest = std::numeric_limits<std::int32_t>::max();
        double clamped = std::isnan(sinceEpoch) ? 0 : std::clamp(std::floor(sinceEpoch), earliest, latest);
        return plist_new_date(static_cast<std::int32_t>(clamped), 0);
    }
    case PlistValue::Kind::Data: {
        const auto& bytes = value.data();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case PlistValue::Kind::Uid:
        return plist_new_uid(value.uid().value);
    case PlistValue::Kind::Array: {
        plist_t array = plist_new_array();
        for (const auto& item : value.array())
            plist_array_append_item(array, toNode(item));
        return array;
    }
    case PlistValue::Kind::Dictionary: {
        plist_t dictionary = plist_new_dict();
        for (const auto& [key, item] : value.dictionary())
            plist_dict_set_item(dictionary, asUnicodeText(key).c_str(), toNode(item));
        return dictionary;
    }
    }
    return plist_new_string("");
}

std::size_t depthOf(const PlistValue& value)
{
    std::size_t deepest = 0;
    if (const auto* items = value.arrayIf())
        for (const auto& item : *items)
            deepest = std::max(deepest, depthOf(item));
    else if (const auto* entries = value.dictionaryIf())
        for (const auto& entry : *entries)
            deepest = std::max(deepest, depthOf(entry.second));
    else
        return 0;
    return deepest + 1;
}

void setError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

} // namespace

const PlistValue* PlistValue::get(std::string_view key) const
{
    const auto* entries = dictionaryIf();
    return entries ? entries->find(key) : nullptr;
}

std::string PlistValue::text() const
{
    switch (kind()) {
    case Kind::String:
        return string();
    case Kind::Integer:
        return integer().isUnsigned ? std::to_string(integer().bits) : std::to_string(integer().asSigned());
    case Kind::Real: {
        std::ostringstream out;
        out << real();
        return out.str();
    }
    case Kind::Boolean:
        return boolean() ? "1" : "0";
    case Kind::Uid:
        return std::to_string(uid().value);
    default:
        return {};
    }
}

std::optional<PlistValue> PlistValue::parse(std::string_view bytes, std::string* error)
{
    static constexpr std::string_view notAPropertyList = "not a property list";
    bool binary = bytes.starts_with("bplist00");
    if (bytes.empty() || bytes.size() > (binary ? maximumBinaryBytes : maximumXmlBytes)
        || (!binary && (!xmlDepthWithinLimit(bytes, maximumDepth) || !xmlFreeOfNul(bytes)))
        || (binary && !binaryStringsFreeOfNul(bytes))) {
        setError(error, std::string(notAPropertyList));
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    Node owner(root);
    if (!root) {
        setError(error, std::string(notAPropertyList));
        return std::nullopt;
    }
    auto value = fromNode(root, 0);
    if (!value)
        setError(error, std::string(notAPropertyList));
    return value;
}

std::optional<PlistValue> PlistValue::readFile(const std::filesystem::path& path, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        setError(error, "cannot open " + path.string());
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    return parse(contents.str(), error);
}

std::string PlistValue::toXml() const
{
    if (depthOf(*this) > maximumDepth)
        return {};
    Node node(toNode(*this));
    char* xml = nullptr; // libplist writes nothing unless the output starts null
    std::uint32_t length = 0;
    plist_to_xml(node.get(), &xml, &length);
    std::string text(xml ? xml : "", length);
    plist_to_xml_free(xml);
    return text;
}

std::string PlistValue::toBinary() const
{
    if (depthOf(*this) > maximumDepth)
        return {};
    Node node(toNode(*this));
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node.get(), &bytes, &length);
    std::string data(bytes ? bytes : "", length);
    plist_to_bin_free(bytes);
    return data;
}

bool PlistValue::writeFile(const std::filesystem::path& path, Format format) const
{
    auto bytes = format == Format::Xml ? toXml() : toBinary();
    if (bytes.empty())
        return false;
    return AtomicFile::write(path, bytes);
}

} // namespace veltrane
