#pragma once

#include "Platform/PlistDictionary.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veltrane {

using PlistArray = std::vector<PlistValue>;
using PlistData = std::vector<std::uint8_t>;

// Seconds since 1970-01-01 UTC; fractions are kept in memory, property lists keep whole seconds.
struct PlistDate {
    double secondsSince1970 = 0;
    bool operator==(const PlistDate&) const = default;
};

// A keyed-archive object reference; only binary property lists carry it faithfully.
struct PlistUid {
    std::uint64_t value = 0;
    bool operator==(const PlistUid&) const = default;
};

// An integer with the signedness it was made with. Property lists store 64 bits; values read from
// a file are signed unless they exceed INT64_MAX.
struct PlistInteger {
    std::uint64_t bits = 0;
    bool isUnsigned = false;
    std::int64_t asSigned() const { return static_cast<std::int64_t>(bits); }
    bool operator==(const PlistInteger& other) const { return bits == other.bits; }
};

// One property-list value: string, integer, real, boolean, date, data, array, dictionary or UID.
class PlistValue {
public:
    enum class Kind { String, Integer, Real, Boolean, Date, Data, Array, Dictionary, Uid };
    enum class Format { Xml, Binary };

    PlistValue()
        : _storage(std::string())
    {
    }
    PlistValue(std::string text)
        : _storage(std::move(text))
    {
    }
    PlistValue(const char* text)
        : _storage(std::string(text))
    {
    }
    PlistValue(std::string_view text)
        : _storage(std::string(text))
    {
    }
    PlistValue(bool flag)
        : _storage(flag)
    {
    }
    PlistValue(int number)
        : _storage(PlistInteger { static_cast<std::uint64_t>(static_cast<std::int64_t>(number)), false })
    {
    }
    PlistValue(long number)
        : _storage(PlistInteger { static_cast<std::uint64_t>(static_cast<std::int64_t>(number)), false })
    {
    }
    PlistValue(long long number)
        : _storage(PlistInteger { static_cast<std::uint64_t>(number), false })
    {
    }
    PlistValue(unsigned number)
        : _storage(PlistInteger { number, true })
    {
    }
    PlistValue(unsigned long number)
        : _storage(PlistInteger { number, true })
    {
    }
    PlistValue(unsigned long long number)
        : _storage(PlistInteger { number, true })
    {
    }
    PlistValue(double number)
        : _storage(number)
    {
    }
    PlistValue(PlistDate date)
        : _storage(date)
    {
    }
    PlistValue(PlistData bytes)
        : _storage(std::move(bytes))
    {
    }
    PlistValue(PlistArray items)
        : _storage(std::move(items))
    {
    }
    PlistValue(PlistDictionary entries)
        : _storage(std::move(entries))
    {
    }
    PlistValue(PlistUid uid)
        : _storage(uid)
    {
    }

    Kind kind() const { return static_cast<Kind>(_storage.index()); }
    bool isString() const { return kind() == Kind::String; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isReal() const { return kind() == Kind::Real; }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isData() const { return kind() == Kind::Data; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }
    bool isUid() const { return kind() == Kind::Uid; }

    // Typed access; the caller checks the kind first (wrong kind throws std::bad_variant_access).
    const std::string& string() const { return std::get<std::string>(_storage); }
    const PlistInteger& integer() const { return std::get<PlistInteger>(_storage); }
    double real() const { return std::get<double>(_storage); }
    bool boolean() const { return std::get<bool>(_storage); }
    PlistDate date() const { return std::get<PlistDate>(_storage); }
    const PlistData& data() const { return std::get<PlistData>(_storage); }
    const PlistArray& array() const { return std::get<PlistArray>(_storage); }
    PlistArray& array() { return std::get<PlistArray>(_storage); }
    const PlistDictionary& dictionary() const { return std::get<PlistDictionary>(_storage); }
    PlistDictionary& dictionary() { return std::get<PlistDictionary>(_storage); }
    PlistUid uid() const { return std::get<PlistUid>(_storage); }

    // Lenient readers for values that servers send in several kinds: nothing when the kind differs.
    const std::string* stringIf() const { return std::get_if<std::string>(&_storage); }
    const PlistArray* arrayIf() const { return std::get_if<PlistArray>(&_storage); }
    const PlistDictionary* dictionaryIf() const { return std::get_if<PlistDictionary>(&_storage); }
    // The value as text, as a format's "%@" shows it: strings as they are, numbers in decimal,
    // booleans as 1 / 0; containers and data give the empty text.
    std::string text() const;
    // The value under a key of a dictionary; nothing for other kinds or a missing key.
    const PlistValue* get(std::string_view key) const;
    // The text of the value under `key`; empty when this is no dictionary or the key is missing.
    std::string textAt(std::string_view key) const;

    // Readers of outside input: nothing (and a reason in *error) for anything that is not a
    // property list, never a crash. XML (in any encoding it declares or marks) and binary are both
    // recognised.
    static std::optional<PlistValue> parse(std::string_view bytes, std::string* error = nullptr);
    static std::optional<PlistValue> readFile(const std::filesystem::path& path, std::string* error = nullptr);

    // Empty (and the reason in *error) when the value nests too deeply or holds a control
    // character that XML cannot carry.
    std::string toXml(std::string* error = nullptr) const;
    std::string toBinary() const;
    // Writes atomically; false when the file could not be written (the old file stays).
    bool writeFile(const std::filesystem::path& path, Format format = Format::Xml) const;

    bool operator==(const PlistValue& other) const { return _storage == other._storage; }

    static constexpr std::size_t maximumDepth = 512;
    // An address book of 100,000 persons travels as about 110 MB of XML (a backup, its restore
    // answer, the last-posted snapshot), so the XML bound leaves room for several times that.
    // The binary form is read up to the same size: the same address book may come either way.
    static constexpr std::size_t maximumBytes = 512u << 20;
    static constexpr std::size_t maximumXmlBytes = maximumBytes;
    static constexpr std::size_t maximumBinaryBytes = maximumBytes;

private:
    std::variant<std::string, PlistInteger, double, bool, PlistDate, PlistData, PlistArray, PlistDictionary, PlistUid>
        _storage;
};

} // namespace veltrane
