/*
 * Checks one property list against rules kept in another and reports each departure as a line of
 * text. `load` reads the rules and accepts them only with a "payloads" dictionary. From `problems`
 * the check descends: `checkPayload` picks the rules by PayloadType, `checkKeys` pairs entries
 * with rules, and `checkValue` tests one value, then goes down into array elements, nested
 * payloads and dictionaries. The steps share the `found` list, so one run gathers problems from
 * the whole tree, while `where` grows into the path that begins each line.
 */
#include "APNSwitch/ProfileSchema.h"

#include "Platform/Log.h"
#include "Platform/ResourceDirectory.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace veltrane {

namespace {

    // "payload" and "dictionary" share one kind, so a lookup from kind to name has to choose
    // between them.
    const std::map<std::string, PlistValue::Kind>& kindsByName()
    {
        static const std::map<std::string, PlistValue::Kind> kinds { { "string", PlistValue::Kind::String },
            { "integer", PlistValue::Kind::Integer }, { "real", PlistValue::Kind::Real },
            { "boolean", PlistValue::Kind::Boolean }, { "date", PlistValue::Kind::Date },
            { "data", PlistValue::Kind::Data }, { "array", PlistValue::Kind::Array },
            { "dictionary", PlistValue::Kind::Dictionary }, { "payload", PlistValue::Kind::Dictionary } };
        return kinds;
    }

    // The pointer stays valid after the return because the map is static and const. A kind that
    // the map lacks is shown as "uid".
    const char* nameOf(PlistValue::Kind kind)
    {
        for (const auto& [name, known] : kindsByName())
            if (known == kind && name != "payload")
                return name.c_str();
        return "uid";
    }

    // The quotes keep the string "5" apart from the integer 5 in a message.
    std::string shown(const PlistValue& value)
    {
        return value.isString() ? "\"" + value.string() + "\"" : value.text();
    }

    // An empty `where` is the root, which adds no leading dot: "" and "PayloadType" give
    // "PayloadType", while "Items[0]" and "PayloadType" give "Items[0].PayloadType".
    std::string joinedPath(const std::string& where, const std::string& key)
    {
        return where.empty() ? key : where + "." + key;
    }

    // A null pointer or a value of another kind counts as false, so an integer 1 under "required"
    // does not make a key required.
    bool isTrue(const PlistValue* value)
    {
        return value && value->isBoolean() && value->boolean();
    }

    const PlistDictionary* dictionaryUnder(const PlistDictionary& dictionary, std::string_view key)
    {
        const PlistValue* value = dictionary.find(key);
        return value ? value->dictionaryIf() : nullptr;
    }

    // A pattern that does not compile counts as no match, so a mistake in the schema shows up as a
    // problem of the profile instead of passing silently.
    bool matchesWhole(const std::string& pattern, const std::string& text)
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, status));
        if (U_FAILURE(status))
            return false;
        icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
        // The matcher refers to `unicode` without copying it, so that string must be a named local
        // that outlives the matcher.
        std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(unicode, status));
        return U_SUCCESS(status) && matcher->matches(status) && U_SUCCESS(status);
    }

    std::int64_t characterCount(const std::string& text)
    {
        // Counts code points, not bytes or UTF-16 units: an emoji outside the basic plane is four
        // bytes and two units but counts as one.
        return icu::UnicodeString::fromUTF8(text).countChar32();
    }

} // namespace

std::filesystem::path ProfileSchema::defaultPath()
{
    return ResourceDirectory::path() / "Schemas" / "ConfigurationProfile.plist";
}

std::optional<ProfileSchema> ProfileSchema::load(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    std::string error;
    // `error` is filled by the parser alone, so for a file that cannot be opened the warning names
    // just the path.
    auto parsed = file ? PlistValue::parse(contents.str(), &error) : std::nullopt;
    if (!parsed || !parsed->isDictionary() || !dictionaryUnder(parsed->dictionary(), "payloads")) {
        Log::warning("no profile schema in " + path.string() + (error.empty() ? "" : ": " + error));
        return std::nullopt;
    }
    return ProfileSchema(std::move(parsed->dictionary()));
}

// The definition must hold a "payloads" dictionary, because `checkPayload` dereferences it without
// a test; `load` makes sure of that before it calls this.
ProfileSchema::ProfileSchema(PlistDictionary definition)
    : _definition(std::move(definition))
{
}

std::vector<std::string> ProfileSchema::problemsInText(std::string_view profileText) const
{
    std::string error;
    auto profile = PlistValue::parse(profileText, &error);
    if (!profile)
        return { "the profile is no property list: " + error };
    return problems(*profile);
}

std::vector<std::string> ProfileSchema::problems(const PlistValue& profile) const
{
    std::vector<std::string> found;
    const PlistValue* document = _definition.find("document");
    const PlistValue* type = profile.get("PayloadType");
    // A missing PayloadType is passed over here because `checkPayload` reports it; reporting it
    // twice would be noise.
    if (document && type && type->text() != document->text())
        found.push_back("PayloadType: " + shown(*type) + " where the document must be " + shown(*document));
    checkPayload(profile, "", found);
    return found;
}

void ProfileSchema::checkPayload(
    const PlistValue& payload, const std::string& where, std::vector<std::string>& found) const
{
    const PlistValue* type = payload.get("PayloadType");
    const PlistDictionary* payloads = dictionaryUnder(_definition, "payloads");
    const PlistDictionary* rules = type && type->isString() ? dictionaryUnder(*payloads, type->string()) : nullptr;
    // Without rules there is nothing to compare the keys with, so one line is reported and the
    // payload's contents are not looked at.
    if (!rules) {
        found.push_back(joinedPath(where, "PayloadType") + ": "
            + (type ? shown(*type) + " is no payload type we write" : std::string("missing")));
        return;
    }
    checkKeys(payload, *rules, where, found);
}

void ProfileSchema::checkKeys(const PlistValue& value, const PlistDictionary& rules, const std::string& where,
    std::vector<std::string>& found) const
{
    const PlistDictionary& entries = value.dictionary();
    // This pass follows the rules and finds missing and wrong values; the second follows the
    // entries and finds keys without a rule. A rule that is no dictionary is skipped here, yet its
    // key still counts as known in the second pass.
    for (const auto& [key, rule] : rules) {
        const PlistValue* entry = entries.find(key);
        const PlistDictionary* keyRule = rule.dictionaryIf();
        if (!keyRule)
            continue;
        if (entry)
            checkValue(*entry, *keyRule, joinedPath(where, key), found);
        else if (isTrue(keyRule->find("required")))
            found.push_back(joinedPath(where, key) + ": missing");
    }
    for (const auto& [key, entry] : entries)
        if (!rules.contains(key))
            found.push_back(joinedPath(where, key) + ": not a key of this payload");
}

void ProfileSchema::checkValue(const PlistValue& value, const PlistDictionary& rule, const std::string& where,
    std::vector<std::string>& found) const
{
    const PlistValue* typeName = rule.find("type");
    auto kind = typeName ? kindsByName().find(typeName->text()) : kindsByName().end();
    // A value of the wrong kind gets this one line and no further checks. Kinds must be equal, so
    // an integer 5 under a "real" rule is reported as "integer where real is wanted". A missing or
    // unknown type name turns this test off, and the other tests still run.
    if (kind != kindsByName().end() && value.kind() != kind->second) {
        found.push_back(where + ": " + nameOf(value.kind()) + " where " + kind->first + " is wanted");
        return;
    }
    if (const PlistValue* allowed = rule.find("allowed"); allowed && allowed->isArray()) {
        const auto& values = allowed->array();
        if (std::find(values.begin(), values.end(), value) == values.end())
            found.push_back(where + ": " + shown(value) + " is not an allowed value");
    }
    // Both bounds are themselves allowed: with minimum 1 and maximum 10, 0 and 11 are reported, 1
    // and 10 are not. An integer flagged unsigned skips the signed comparison and counts as above
    // any maximum and below no minimum.
    if (value.isInteger()) {
        std::int64_t number = value.integer().asSigned();
        if (const PlistValue* minimum = rule.find("minimum"); minimum && minimum->isInteger()
            && (value.integer().isUnsigned ? false : number < minimum->integer().asSigned()))
            found.push_back(where + ": " + value.text() + " is below " + minimum->text());
        if (const PlistValue* maximum = rule.find("maximum");
            maximum && maximum->isInteger() && (value.integer().isUnsigned || number > maximum->integer().asSigned()))
            found.push_back(where + ": " + value.text() + " is above " + maximum->text());
    }
    // Length and pattern are tested independently, so one string can give two lines.
    if (value.isString()) {
        if (const PlistValue* length = rule.find("minimumLength");
            length && length->isInteger() && characterCount(value.string()) < length->integer().asSigned())
            found.push_back(where + ": shorter than " + length->text() + " character(s)");
        if (const PlistValue* pattern = rule.find("pattern");
            pattern && pattern->isString() && !matchesWhole(pattern->string(), value.string()))
            found.push_back(where + ": " + shown(value) + " does not match " + pattern->string());
    }
    // The index becomes part of the path, so the second element of "Items" is reported as
    // "Items[1]".
    if (const PlistDictionary* items = dictionaryUnder(rule, "items"); items && value.isArray())
        for (std::size_t index = 0; index < value.array().size(); ++index)
            checkValue(value.array()[index], *items, where + "[" + std::to_string(index) + "]", found);
    // "payload" maps to the dictionary kind, so the kind test above has already turned away
    // anything else. The rules then come from the value's own PayloadType, and a "keys" entry
    // beside it is not used.
    if (typeName && typeName->text() == "payload")
        checkPayload(value, where, found);
    else if (const PlistDictionary* keys = dictionaryUnder(rule, "keys"); keys && value.isDictionary())
        checkKeys(value, *keys, where, found);
}

} // namespace veltrane
