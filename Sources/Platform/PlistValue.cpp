#include "Platform/PlistValue.h"

#include "Platform/AtomicFile.h"

#include <plist/plist.h>

#include <cstdlib>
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
        PlistArray items;
        std::uint32_t count = plist_array_get_size(node);
        items.reserve(count);
        for (std::uint32_t index = 0; index < count; ++index) {
            auto item = fromNode(plist_array_get_item(node, index), depth + 1);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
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
            // libplist keeps the last of duplicate keys; so does set().
            entries.set(std::string(key ? key : ""), std::move(*value));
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

plist_t toNode(const PlistValue& value)
{
    switch (value.kind()) {
    case PlistValue::Kind::String:
        return plist_new_string(value.string().c_str());
    case PlistValue::Kind::Integer:
        return plist_new_uint(value.integer().bits);
    case PlistValue::Kind::Real:
        return plist_new_real(value.real());
    case PlistValue::Kind::Boolean:
        return plist_new_bool(value.boolean());
    case PlistValue::Kind::Date: {
        double sinceEpoch = value.date().secondsSince1970 - propertyListEpoch;
        auto seconds = static_cast<std::int32_t>(sinceEpoch);
        return plist_new_date(seconds, 0);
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
            plist_dict_set_item(dictionary, key.c_str(), toNode(item));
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
        || (!binary && !xmlDepthWithinLimit(bytes, maximumDepth))) {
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
