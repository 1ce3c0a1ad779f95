/*
 * Turns a directory answer, a search answer or persons already found into three parallel vectors
 * of titles, names and persons. Each way in ends in addSection, which appends to all three
 * together, so a section or row number means the same in each. Names are pulled out ahead, so rows
 * can be listed without opening the persons.
 */
#include "Contacts/CompanyDirectoryList.h"

#include "Contacts/OpenStepPlistParser.h"

#include <algorithm>

namespace veltrane {

std::optional<CompanyDirectoryList> CompanyDirectoryList::fromAnswer(std::string_view body, Kind kind)
{
    // XML (or binary) first; older servers answer in the text form.
    auto root = PlistValue::parse(body);
    if (!root)
        root = OpenStepPlistParser::parse(body);
    if (!root)
        return std::nullopt;
    CompanyDirectoryList list;
    if (kind == Kind::Search) {
        if (!root->isArray())
            return std::nullopt;
        list.addSection("", std::move(*root));
        return list;
    }
    if (!root->isDictionary())
        return std::nullopt;
    // The persons are moved out of the parsed answer: a whole directory is thousands of them.
    auto& sections = root->dictionary();
    // The titles are copied out first, so that the dictionary is not being walked while its values
    // are moved away.
    std::vector<std::string> titles;
    titles.reserve(sections.size());
    for (const auto& entry : sections)
        titles.push_back(entry.first);
    for (auto& title : titles) {
        // Looked up before the title is moved from on the next line.
        PlistValue* persons = sections.find(title);
        list.addSection(std::move(title), std::move(*persons));
    }
    return list;
}

CompanyDirectoryList CompanyDirectoryList::searchResults(PlistArray persons)
{
    CompanyDirectoryList list;
    list.addSection("", PlistValue(std::move(persons)));
    return list;
}

void CompanyDirectoryList::addSection(std::string title, PlistValue persons)
{
    std::vector<std::string> names;
    PlistArray kept;
    // A section that holds no list shows as an empty section rather than failing the answer.
    if (persons.isArray()) {
        kept = std::move(persons.array());
        names.reserve(kept.size());
        for (const auto& item : kept) {
            // An item without a name still adds an empty string; skipping it would shift later
            // names against their persons.
            const PlistValue* name = item.get("name");
            names.push_back(name ? name->text() : std::string());
        }
    }
    _titles.push_back(std::move(title));
    _names.push_back(std::move(names));
    _persons.push_back(std::move(kept));
}

PlistDictionary CompanyDirectoryList::person(std::size_t section, std::size_t row) const
{
    // The section is tested first because the row test indexes by it.
    if (section >= _persons.size() || row >= _persons[section].size())
        return {};
    const auto* entries = _persons[section][row].dictionaryIf();
    return entries ? *entries : PlistDictionary();
}

std::optional<std::size_t> CompanyDirectoryList::positionOf(const std::string& title) const
{
    // If a title occurs twice, the first position is the answer.
    auto found = std::find(_titles.begin(), _titles.end(), title);
    if (found == _titles.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - _titles.begin());
}

} // namespace veltrane
