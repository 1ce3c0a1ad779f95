#pragma once

#include "Platform/PlistValue.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

// What a configuration profile we write must hold, read from a data file of ours
// (Resources/Schemas/ConfigurationProfile.plist): for each payload type, the rule of each key.
//
// A rule is a dictionary: "type" (string, integer, real, boolean, date, data, array, dictionary,
// or payload: a dictionary checked by the rules of its own PayloadType), "required", "allowed"
// (the only values it may hold), "minimum" / "maximum" (integers), "minimumLength" (strings, in
// characters), "pattern" (an ICU regular expression the whole string must match), "items" (the
// rule of each element of an array) and "keys" (the rules of a dictionary's keys). A key that no
// rule names is reported too: a profile holds only what we mean it to.
class ProfileSchema {
public:
    static std::filesystem::path defaultPath();
    // Nothing (and the reason logged) when the file is missing or is no schema.
    static std::optional<ProfileSchema> load(const std::filesystem::path& path = defaultPath());

    explicit ProfileSchema(PlistDictionary definition);

    // Each way the profile's text departs from the schema, as "where: what" lines; none when it
    // conforms. Text that is no property list is one problem.
    std::vector<std::string> problemsInText(std::string_view profileText) const;
    std::vector<std::string> problems(const PlistValue& profile) const;

private:
    void checkPayload(const PlistValue& payload, const std::string& where, std::vector<std::string>& found) const;
    void checkKeys(const PlistValue& value, const PlistDictionary& rules, const std::string& where,
        std::vector<std::string>& found) const;
    void checkValue(const PlistValue& value, const PlistDictionary& rule, const std::string& where,
        std::vector<std::string>& found) const;

    PlistDictionary _definition;
};

} // namespace veltrane
