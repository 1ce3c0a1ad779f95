#pragma once

#include "Platform/Error.h"
#include "Platform/PlistValue.h"

#include <optional>
#include <variant>

namespace veltrane {

// What a task hands back: a property-list array, a property-list dictionary, an error, or nothing.
class Result {
public:
    Result() = default;
    Result(Error error)
        : _value(std::move(error))
    {
    }
    Result(PlistArray items)
        : _value(PlistValue(std::move(items)))
    {
    }
    Result(PlistDictionary entries)
        : _value(PlistValue(std::move(entries)))
    {
    }
    // Keeps the value only when it is an array or a dictionary; anything else is nothing.
    static Result fromPlist(std::optional<PlistValue> value)
    {
        Result result;
        if (value && (value->isArray() || value->isDictionary()))
            result._value = std::move(*value);
        return result;
    }

    bool isNothing() const { return std::holds_alternative<std::monostate>(_value); }
    bool isError() const { return std::holds_alternative<Error>(_value); }
    bool isArray() const { return plist() && plist()->isArray(); }
    bool isDictionary() const { return plist() && plist()->isDictionary(); }

    const Error* error() const { return std::get_if<Error>(&_value); }
    const PlistValue* plist() const { return std::get_if<PlistValue>(&_value); }
    const PlistArray* array() const { return plist() ? plist()->arrayIf() : nullptr; }
    const PlistDictionary* dictionary() const { return plist() ? plist()->dictionaryIf() : nullptr; }

private:
    std::variant<std::monostate, Error, PlistValue> _value;
};

} // namespace veltrane
