/*
 * Parses reply bodies as property lists and checks their shape, reporting a mismatch as nullopt so
 * that the caller decides whether it is an error. A count stays a raw PlistValue until wholeNumber
 * converts it.
 */
#include "Contacts/ContactsAnswer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace veltrane {

namespace {

    int clampToInt(long long number)
    {
        return static_cast<int>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
    }

    // Text without leading digits gives 0 and "12 persons" gives 12; strtoll saturates on
    // overflow, so the clamp still sees the right sign.
    int leadingNumber(const std::string& text)
    {
        long long number = std::strtoll(text.c_str(), nullptr, 10);
        return clampToInt(number);
    }

} // namespace

std::optional<ContactsAnswer::Status> ContactsAnswer::parseStatus(std::string_view body)
{
    if (body.empty())
        return std::nullopt;
    auto parsed = PlistValue::parse(body);
    if (!parsed || !parsed->isDictionary())
        return std::nullopt;
    Status status;
    // An empty dictionary has no first entry to read; it returns a Status without latest, distinct
    // from nullopt.
    if (!parsed->dictionary().empty()) {
        const auto& first = *parsed->dictionary().begin();
        status.latest = LatestVersion { first.first, first.second };
    }
    return status;
}

std::optional<PlistArray> ContactsAnswer::parseRecordList(std::string_view body)
{
    if (body.empty())
        return std::nullopt;
    auto parsed = PlistValue::parse(body);
    if (!parsed || !parsed->isDictionary())
        return std::nullopt;
    auto* records = parsed->dictionary().find(recordListKey);
    if (!records || !records->isArray())
        return std::nullopt;
    return std::move(records->array());
}

int ContactsAnswer::wholeNumber(const PlistValue& value)
{
    switch (value.kind()) {
    case PlistValue::Kind::Integer:
        // Such a value would be negative as a signed 64-bit number and clamp to the wrong end.
        if (value.integer().isUnsigned && value.integer().bits > static_cast<std::uint64_t>(INT64_MAX))
            return INT32_MAX;
        return clampToInt(value.integer().asSigned());
    case PlistValue::Kind::Real: {
        double number = value.real();
        // NaN passes through clamp unchanged, and casting it to int is undefined.
        if (std::isnan(number))
            return 0;
        // Clamping must precede the cast, which is undefined out of range; -2.7 gives -2.
        return static_cast<int>(
            std::clamp(std::trunc(number), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
    }
    case PlistValue::Kind::String:
        return leadingNumber(value.string());
    case PlistValue::Kind::Boolean:
        return value.boolean() ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace veltrane
