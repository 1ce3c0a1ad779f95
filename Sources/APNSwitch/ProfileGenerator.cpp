/*
 * Turns an APN record into a configuration profile by filling the placeholders of a template file,
 * and can write the result under a name built from the record's apn. configContent leads the work:
 * it reads the template, parses a checkable copy, substitutes the record's values and compares the
 * result with the schema. Both checks only log; a profile is refused only when the template cannot
 * be opened or is not ASCII. The template is read again on each call, so no text is kept between
 * records.
 */
#include "APNSwitch/ProfileGenerator.h"

#include "APNSwitch/ProfileSchema.h"

#include "Platform/AtomicFile.h"
#include "Platform/Log.h"
#include "Platform/MarkupText.h"
#include "Platform/PlistValue.h"
#include "Platform/ResourceDirectory.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace veltrane {

namespace {

    // Builds a new string and resumes the search behind each match in the original, so an inserted
    // value is not searched again in the same call: replacing "testapn" with "mytestapn" still
    // ends. The placeholder must not be empty, since it would match at the same position forever.
    void replaceAll(std::string& text, std::string_view placeholder, std::string_view value)
    {
        std::string result;
        result.reserve(text.size());
        std::size_t start = 0;
        for (std::size_t found; (found = text.find(placeholder, start)) != std::string::npos;
             start = found + placeholder.size())
            result.append(text, start, found - start).append(value);
        result.append(text, start, std::string::npos);
        text = std::move(result);
    }

} // namespace

std::filesystem::path ProfileGenerator::defaultTemplatePath()
{
    return ResourceDirectory::path() / templateFileName;
}

ProfileGenerator::ProfileGenerator(std::filesystem::path templatePath)
    : _templatePath(std::move(templatePath))
{
}

std::optional<std::string> ProfileGenerator::templateText() const
{
    std::ifstream file(_templatePath, std::ios::binary);
    if (!file) {
        Log::warning("profile template missing: " + _templatePath.string());
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    std::string text = contents.str();
    // Where char is signed, bytes from 0x80 up are negative and would pass this test without the
    // cast.
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; })) {
        Log::warning("profile template is not ASCII: " + _templatePath.string());
        return std::nullopt;
    }
    return text;
}

std::string ProfileGenerator::checkableTemplate(std::string_view templateText)
{
    // The port placeholder stands where the profile holds an integer.
    std::string text(templateText);
    // Only the copy meant for the parser gets the 0; profileText needs the placeholder still in
    // place in the original.
    replaceAll(text, "<integer>testport</integer>", "<integer>0</integer>");
    return text;
}

std::string ProfileGenerator::profileText(std::string_view templateText, const ApnInfo& record)
{
    // Every step works on the text the previous one left, so the order is part of the format.
    std::string text(templateText);
    // Values land inside XML elements, where a bare ampersand or opening angle bracket would break
    // the markup, hence the escaping.
    replaceAll(text, "testapn", MarkupText::escaped(record.apn));
    replaceAll(text, "testuser", MarkupText::escaped(record.user));
    replaceAll(text, "testpwd", MarkupText::escaped(record.pwd));
    replaceAll(text, "InternetApn", MarkupText::escaped(record.apn));
    replaceAll(text, "apnname", profileDescription);
    // Key and value go together, because a property-list dictionary is made of pairs and either
    // one left alone would spoil it. Both are matched as exact text, so the template must spell
    // them just so.
    if (record.ip.empty()) {
        replaceAll(text, "<key>proxy</key>", "");
        replaceAll(text, "<string>testip</string>", "");
    } else {
        replaceAll(text, "testip", MarkupText::escaped(record.ip));
    }
    // An empty <integer> is no integer: every property-list reader refuses the whole profile.
    replaceAll(text, "testport", record.port.empty() ? std::string("0") : MarkupText::escaped(record.port));
    return text;
}

std::optional<std::string> ProfileGenerator::configContent(const ApnInfo& record) const
{
    auto profileTemplate = templateText();
    if (!profileTemplate) {
        Log::warning("no profile made for APN " + record.apn);
        return std::nullopt;
    }
    std::string parseError;
    // A template that does not parse is still used, as the substitution works on plain text and
    // needs no parsed tree.
    if (!PlistValue::parse(checkableTemplate(*profileTemplate), &parseError))
        Log::info("Error: " + parseError);
    std::string profile = profileText(*profileTemplate, record);
    // Without a schema the check is skipped, and problems found do not hold the profile back.
    if (auto schema = ProfileSchema::load())
        for (const auto& problem : schema->problemsInText(profile))
            Log::warning("the profile of APN " + record.apn + " departs from the schema: " + problem);
    return profile;
}

bool ProfileGenerator::writeConfigContent(const ApnInfo& record, const std::filesystem::path& documents) const
{
    auto profile = configContent(record);
    if (!profile) {
        // A profile left from an earlier save holds other settings; publishing it would install those.
        std::error_code ignored;
        // The overload with an error code does not throw when the removal fails; the caller gets
        // false either way.
        std::filesystem::remove(documents / profileFileName(record.apn), ignored);
        return false;
    }
    // The profile carries the APN password as typed: owner-only, like the record file.
    return AtomicFile::write(documents / profileFileName(record.apn), *profile);
}

} // namespace veltrane
