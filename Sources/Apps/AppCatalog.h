#pragma once

#include "Platform/PlistValue.h"

#include <string>
#include <vector>

namespace veltrane {

// Reading the application catalogue: the operator's and the company's applications by category,
// the featured list, the mandatory rule and the category names.
class AppCatalog {
public:
    // Operator then company, categories and applications in the order the catalogue lists them,
    // mandatory applications left out.
    static PlistArray allApplications(const PlistDictionary& catalog);
    // The catalogue's `focus` array (empty when absent or not an array).
    static PlistArray focusApplications(const PlistDictionary& catalog);
    // `carrier` or `company`: category key -> applications; nothing when absent.
    static const PlistDictionary* part(const PlistDictionary& catalog, const std::string& mainKey);
    static std::vector<std::string> categoryKeys(const PlistDictionary* part);
    // The applications of one category; empty when it is absent.
    static PlistArray categoryApplications(const PlistDictionary* part, const std::string& categoryKey);

    // Whether an application is mandatory: its `forced` value is true.
    static bool isForced(const PlistValue& application);
    // Truth of a property-list value as the platform reads it: booleans as they are, numbers when
    // not zero, texts when after leading blanks, signs and zeros they start with Y, y, T, t or 1-9.
    static bool isTrue(const PlistValue& value);
    // The category's title from the fixed table, or the key itself.
    static std::string categoryTitle(const std::string& categoryKey);

    static constexpr const char* carrierKey = "carrier";
    static constexpr const char* companyKey = "company";
    static constexpr const char* focusKey = "focus";
    static constexpr const char* allApplicationsTitle = "全部";
    static constexpr const char* carrierTitle = "推荐";
    static constexpr const char* companyTitle = "公司";
};

} // namespace veltrane
