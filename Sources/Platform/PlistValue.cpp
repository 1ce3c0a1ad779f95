#include "Platform/PlistValue.h"

#include "Platform/AtomicFile.h"
#include "Platform/PlistBinaryCheck.h"
#include "Platform/PlistEntryPlacer.h"
#include "Platform/PlistXmlReader.h"
#include "Platform/PlistXmlWriter.h"
#include "Platform/Utf8Text.h"

#include <plist/plist.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

namespace veltrane {

namespace {

    // Seconds between the Unix epoch and the property-list epoch (2001-01-01).
    constexpr double propertyListEpoch = 978307200.0;

    struct NodeDeleter {
        void operator()(plist_t node) const { plist_free(node); }
    };
    using Node = std::unique_ptr<void, NodeDeleter>;

    std::uint64_t readBigEndian(std::string_view bytes, std::size_t offset, std::size_t width)
    {
        std::uint64_t value = 0;
        for (std::size_t index = 0; index < width; ++index)
            value = (value << 8) | static_cast<unsigned char>(bytes[offset + index]);
        return value;
    }

    // libplist 2.2 gives dates and integers to its callers through narrower doors than it keeps them:
    // a date node holds a double, but its accessor answers 32-bit seconds (about 1933-2069); an integer
    // node knows whether it is a 128-bit unsigned one, but its accessor answers only the low 64 bits.
    // Its binary writer writes both whole, so the rare values the accessors cannot carry are read from
    // a one-node binary list, and made by reading one.
    std::string oneNodeBinary(plist_t node)
    {
        char* bytes = nullptr;
        std::uint32_t length = 0;
        plist_to_bin(node, &bytes, &length);
        std::string binary(bytes ? bytes : "", bytes ? length : 0);
        plist_to_bin_free(bytes);
        return binary;
    }

    // The first object of a binary list follows the 8-byte header.
    constexpr std::size_t firstObjectOffset = 8;

    double binaryDateSince2001(plist_t node)
    {
        auto binary = oneNodeBinary(node);
        if (binary.size() < firstObjectOffset + 9 || static_cast<unsigned char>(binary[firstObjectOffset]) != 0x33)
            return 0;
        std::uint64_t bits = readBigEndian(binary, firstObjectOffset + 1, 8);
        double seconds = 0;
        std::memcpy(&seconds, &bits, sizeof seconds);
        return seconds;
    }

    bool isWideUnsigned(plist_t node)
    {
        auto binary = oneNodeBinary(node);
        return binary.size() > firstObjectOffset && static_cast<unsigned char>(binary[firstObjectOffset]) == 0x14;
    }

    // A node made by libplist's own binary reader from one object's bytes.
    plist_t nodeFromBinaryObject(const std::string& object)
    {
        std::string binary = "bplist00" + object;
        std::uint64_t tableOffset = binary.size();
        binary.push_back(static_cast<char>(firstObjectOffset)); // the offset table: one one-byte entry
        char trailer[32] = {};
        trailer[6] = 1; // offset size
        trailer[7] = 1; // object reference size
        trailer[15] = 1; // one object, the root is object 0
        for (int index = 0; index < 8; ++index)
            trailer[31 - index] = static_cast<char>(tableOffset >> (8 * index));
        binary.append(trailer, sizeof trailer);
        plist_t node = nullptr;
        plist_from_bin(binary.data(), static_cast<std::uint32_t>(binary.size()), &node);
        return node;
    }

    std::string bigEndianBytes(std::uint64_t value)
    {
        std::string bytes(8, '\0');
        for (int index = 0; index < 8; ++index)
            bytes[7 - index] = static_cast<char>(value >> (8 * index));
        return bytes;
    }

    plist_t newWideUnsigned(std::uint64_t value)
    {
        return nodeFromBinaryObject("\x14" + std::string(8, '\0') + bigEndianBytes(value));
    }

    plist_t newDate(double since2001)
    {
        double whole = std::floor(since2001);
        if (whole > std::numeric_limits<std::int32_t>::min() && whole < std::numeric_limits<std::int32_t>::max()) {
            auto microseconds = static_cast<std::int32_t>(std::lround((since2001 - whole) * 1e6));
            if (microseconds < 1000000)
                return plist_new_date(static_cast<std::int32_t>(whole), microseconds);
        }
        std::uint64_t bits = 0;
        std::memcpy(&bits, &since2001, sizeof bits);
        return nodeFromBinaryObject("\x33" + bigEndianBytes(bits));
    }

    double dateSince2001(plist_t node)
    {
        std::int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // The accessor's seconds are the value cut toward zero and its microseconds have no sign: past
        // its range it answers INT32_MIN, and between -1 and 0 the sign is lost.
        bool exact = seconds != std::numeric_limits<std::int32_t>::min()
            && seconds != std::numeric_limits<std::int32_t>::max() && !(seconds == 0 && microseconds != 0);
        if (!exact)
            return binaryDateSince2001(node);
        return seconds + (seconds < 0 ? -microseconds : microseconds) / 1e6;
    }

    // One pass over libplist's tree, each value made where it will stay: containers are filled in
    // place, so nothing is moved once made. False when the tree holds what we do not take.
    bool readNode(plist_t node, std::size_t depth, PlistValue& out);

    bool readArray(plist_t node, std::size_t depth, PlistValue& out)
    {
        out = PlistValue(PlistArray());
        auto& items = out.array();
        // The iterator, not indexed access: libplist finds an index by walking from the start.
        items.reserve(plist_array_get_size(node));
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        bool ok = true;
        for (;;) {
            plist_t child = nullptr;
            plist_array_next_item(node, iterator, &child);
            if (!child)
                break;
            if (!readNode(child, depth + 1, items.emplace_back())) {
                ok = false;
                break;
            }
        }
        std::free(iterator);
        return ok;
    }

    bool readDictionary(plist_t node, std::size_t depth, PlistValue& out)
    {
        out = PlistValue(PlistDictionary());
        auto& entries = out.dictionary();
        entries.reserve(plist_dict_get_size(node));
        PlistEntryPlacer placer(entries);
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        bool ok = true;
        for (;;) {
            // libplist hands keys out only as fresh copies (its in-place text reader refuses key
            // nodes): one copy into the entry, then the buffer goes.
            char* key = nullptr;
            plist_t child = nullptr;
            plist_dict_next_item(node, iterator, &key, &child);
            if (!child) {
                std::free(key);
                break;
            }
            std::string_view keyText(key ? key : "");
            // A binary list may name a key twice: the last value wins, as in XML.
            ok = key && Utf8Text::isValid(keyText) && readNode(child, depth + 1, placer.slot(std::string(keyText)));
            std::free(key);
            if (!ok)
                break;
        }
        std::free(iterator);
        return ok;
    }

    bool readString(plist_t node, PlistValue& out)
    {
        // The pointer form keeps the stored length; the copying getter asserts on embedded NULs.
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        std::string_view view(text ? text : "", text ? length : 0);
        if (!Utf8Text::isValid(view))
            return false; // property-list text is Unicode
        out = PlistValue(std::string(view));
        return true;
    }

    bool readNode(plist_t node, std::size_t depth, PlistValue& out)
    {
        if (depth > PlistValue::maximumDepth)
            return false;
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            out = PlistValue(flag != 0);
            return true;
        }
        case PLIST_UINT: {
            std::uint64_t bits = 0;
            plist_get_uint_val(node, &bits);
            if (bits > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) && isWideUnsigned(node))
                out = PlistValue(static_cast<unsigned long long>(bits));
            else
                out = PlistValue(static_cast<long long>(bits));
            return true;
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            out = PlistValue(number);
            return true;
        }
        case PLIST_STRING:
        case PLIST_KEY:
            return readString(node, out);
        case PLIST_DATA: {
            // Read in place: the copying getter would allocate a buffer only to be copied again.
            std::uint64_t length = 0;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
            out = PlistValue(bytes ? PlistData(bytes, bytes + length) : PlistData());
            return true;
        }
        case PLIST_DATE:
            out = PlistValue(PlistDate { propertyListEpoch + dateSince2001(node) });
            return true;
        case PLIST_UID: {
            std::uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            out = PlistValue(PlistUid { uid });
            return true;
        }
        case PLIST_ARRAY:
            return readArray(node, depth, out);
        case PLIST_DICT:
            return readDictionary(node, depth, out);
        default:
            return false;
        }
    }

    // Property-list text is Unicode: bytes that are no UTF-8 (a damaged file may hold them) become
    // U+FFFD, so that what we write always reads back.
    plist_t newString(const std::string& text)
    {
        if (Utf8Text::isValid(text))
            return plist_new_string(text.c_str());
        return plist_new_string(Utf8Text::withReplacements(text).c_str());
    }

    // A valid key goes in as it is; only a damaged one is copied to be cleaned.
    void setEntry(plist_t dictionary, const std::string& key, plist_t item)
    {
        if (Utf8Text::isValid(key))
            plist_dict_set_item(dictionary, key.c_str(), item);
        else
            plist_dict_set_item(dictionary, Utf8Text::withReplacements(key).c_str(), item);
    }

    // libplist's node tree, for the binary form. Null when containers nest more than `levels` deep (the part built so
    // far is freed): the depth is checked while building, not by a walk of its own first.
    plist_t toNode(const PlistValue& value, std::size_t levels)
    {
        switch (value.kind()) {
        case PlistValue::Kind::String:
            return newString(value.string());
        case PlistValue::Kind::Integer: {
            const auto& integer = value.integer();
            if (integer.isUnsigned && integer.asSigned() < 0)
                return newWideUnsigned(integer.bits);
            return plist_new_uint(integer.bits);
        }
        case PlistValue::Kind::Real:
            return plist_new_real(value.real());
        case PlistValue::Kind::Boolean:
            return plist_new_bool(value.boolean());
        case PlistValue::Kind::Date: {
            double since2001 = value.date().secondsSince1970 - propertyListEpoch;
            if (std::isnan(since2001))
                since2001 = 0;
            return newDate(since2001);
        }
        case PlistValue::Kind::Data: {
            const auto& bytes = value.data();
            return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        case PlistValue::Kind::Uid:
            return plist_new_uid(value.uid().value);
        case PlistValue::Kind::Array: {
            if (levels == 0)
                return nullptr;
            Node array(plist_new_array());
            for (const auto& item : value.array()) {
                plist_t child = toNode(item, levels - 1);
                if (!child)
                    return nullptr;
                plist_array_append_item(array.get(), child);
            }
            return array.release();
        }
        case PlistValue::Kind::Dictionary: {
            if (levels == 0)
                return nullptr;
            Node dictionary(plist_new_dict());
            for (const auto& [key, item] : value.dictionary()) {
                plist_t child = toNode(item, levels - 1);
                if (!child)
                    return nullptr;
                setEntry(dictionary.get(), key, child);
            }
            return dictionary.release();
        }
        }
        return plist_new_string("");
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

std::string PlistValue::textAt(std::string_view key) const
{
    const PlistValue* value = get(key);
    return value ? value->text() : std::string();
}

std::string PlistValue::text() const
{
    switch (kind()) {
    case Kind::String:
        return string();
    case Kind::Integer:
        return integer().isUnsigned ? std::to_string(integer().bits) : std::to_string(integer().asSigned());
    case Kind::Real: {
        // A whole number (an id sent as a real) reads as one; others in the fewest digits that
        // give the same value back.
        double number = real();
        char digits[64];
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e17) {
            std::snprintf(digits, sizeof digits, "%.0f", number);
            return digits;
        }
        auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return std::string(digits, end);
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
    if (bytes.empty() || bytes.size() > maximumBytes) {
        setError(error, std::string(notAPropertyList));
        return std::nullopt;
    }
    if (!bytes.starts_with("bplist00"))
        return PlistXmlReader::read(bytes, maximumDepth, error);
    plist_t root = nullptr;
    if (PlistBinaryCheck::isReadable(bytes, maximumDepth))
        plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    Node owner(root);
    PlistValue value;
    if (!root || !readNode(root, 0, value)) {
        setError(error, std::string(notAPropertyList));
        return std::nullopt;
    }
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

std::string PlistValue::toXml(std::string* error) const
{
    auto xml = PlistXmlWriter::write(*this, maximumDepth, error);
    return xml ? std::move(*xml) : std::string();
}

std::string PlistValue::toBinary() const
{
    Node node(toNode(*this, maximumDepth));
    if (!node)
        return {};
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
