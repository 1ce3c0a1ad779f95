/*
 * Reads the application catalogue, a property-list dictionary whose carrier and company parts map
 * category keys to arrays of applications. Lookups go down one level at a time, from part to
 * category to array, and a missing key or a value of another kind ends in a null pointer or an
 * empty result, not an error. The functions keep no state between calls; the title table is the
 * one static object and is constant. The mandatory rule is applied while the full list is
 * gathered, whereas a single category or the featured list is returned as it stands.
 */
#include "Apps/AppCatalog.h"

#include <map>

namespace veltrane {

namespace {

    // Flattens one part into the list, category after category. A null part adds nothing and a
    // category whose value is not an array is skipped, so one malformed entry does not cost the
    // others. An application listed under two categories is added twice.
    void appendUnforced(const PlistDictionary* part, PlistArray& into)
    {
        if (!part)
            return;
        for (const auto& [key, applications] : *part) {
            const auto* list = applications.arrayIf();
            if (!list)
                continue;
            for (const auto& application : *list)
                if (!AppCatalog::isForced(application))
                    into.push_back(application);
        }
    }

    // Skips three runs in a fixed order, blanks, signs, zeros, then decides on the first character
    // left. " -007" stops at 7 and is true; "0.5" stops at the point and is false, although the
    // real number 0.5 is true in isTrue.
    bool textIsTrue(const std::string& text)
    {
        std::size_t index = 0;
        while (index < text.size() && (text[index] == ' ' || text[index] == '\t'))
            ++index;
        while (index < text.size() && (text[index] == '+' || text[index] == '-'))
            ++index;
        while (index < text.size() && text[index] == '0')
            ++index;
        // Empty text, or text made up of just blanks, signs and zeros such as "000", has no
        // deciding character left. This test also keeps the read below in range.
        if (index >= text.size())
            return false;
        char first = text[index];
        return first == 'Y' || first == 'y' || first == 'T' || first == 't' || (first >= '1' && first <= '9');
    }

} // namespace

PlistArray AppCatalog::allApplications(const PlistDictionary& catalog)
{
    PlistArray items;
    appendUnforced(part(catalog, carrierKey), items);
    appendUnforced(part(catalog, companyKey), items);
    return items;
}

PlistArray AppCatalog::focusApplications(const PlistDictionary& catalog)
{
    const auto* focus = catalog.find(focusKey);
    const auto* list = focus ? focus->arrayIf() : nullptr;
    return list ? *list : PlistArray {};
}

// The result is a borrowed pointer, null when the key is absent or holds no dictionary; the
// functions taking a part accept that null.
const PlistDictionary* AppCatalog::part(const PlistDictionary& catalog, const std::string& mainKey)
{
    const auto* value = catalog.find(mainKey);
    return value ? value->dictionaryIf() : nullptr;
}

std::vector<std::string> AppCatalog::categoryKeys(const PlistDictionary* part)
{
    std::vector<std::string> keys;
    if (part)
        for (const auto& entry : *part)
            keys.push_back(entry.first);
    return keys;
}

// Mandatory applications stay in this list, unlike in allApplications.
PlistArray AppCatalog::categoryApplications(const PlistDictionary* part, const std::string& categoryKey)
{
    const auto* value = part ? part->find(categoryKey) : nullptr;
    const auto* list = value ? value->arrayIf() : nullptr;
    return list ? *list : PlistArray {};
}

bool AppCatalog::isForced(const PlistValue& application)
{
    const auto* forced = application.get("forced");
    return forced && isTrue(*forced);
}

bool AppCatalog::isTrue(const PlistValue& value)
{
    switch (value.kind()) {
    case PlistValue::Kind::Boolean:
        return value.boolean();
    case PlistValue::Kind::Integer:
        return value.integer().bits != 0;
    case PlistValue::Kind::Real:
        return value.real() != 0;
    case PlistValue::Kind::String:
        return textIsTrue(value.string());
    // Arrays, dictionaries and other kinds not listed above count as false.
    default:
        return false;
    }
}

std::string AppCatalog::categoryTitle(const std::string& categoryKey)
{
    // Keys as the server spells them ("guid" is the product guides, "wealther" the weather).
    static const std::map<std::string, std::string> titles {
        { "default", "默认" },
        { "finance", "财务" },
        { "reference", "参考" },
        { "navigation", "导航" },
        { "tools", "工具" },
        { "health", "健康" },
        { "education", "教育" },
        { "travel", "旅行" },
        { "commerce", "商业" },
        { "guid", "商品指南" },
        { "social", "社交" },
        { "film", "摄影与录像" },
        { "life", "生活" },
        { "sports", "体育" },
        { "wealther", "天气" },
        { "books", "图书" },
        { "efficiency", "效率" },
        { "news", "新闻" },
        { "medical", "医疗" },
        { "music", "音乐" },
        { "games", "游戏" },
        { "entertainment", "娱乐" },
    };
    // An unknown key is shown as it is, so a new server category still gets a readable row.
    auto found = titles.find(categoryKey);
    return found != titles.end() ? found->second : categoryKey;
}

} // namespace veltrane
