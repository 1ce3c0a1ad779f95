#pragma once

#include "Platform/PlistDictionary.h"
#include "Platform/PlistValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// A directory answer as the list shows it: section titles in the order the answer lists them,
// the names of each section, and the persons behind them for the detail screen.
class CompanyDirectoryList {
public:
    enum class Kind { Directory, Search };

    // The answer's bytes: a dictionary of section title → persons for the directory, an array of
    // persons (one untitled section) for a search. Nothing when it is not such a property list.
    static std::optional<CompanyDirectoryList> fromAnswer(std::string_view body, Kind kind);
    // Persons found on the handset, shown as a search answer would show them.
    static CompanyDirectoryList searchResults(PlistArray persons);

    std::size_t sectionCount() const { return _titles.size(); }
    const std::vector<std::string>& titles() const { return _titles; }
    const std::vector<std::string>& namesIn(std::size_t section) const { return _names.at(section); }
    // A copy of the person dictionary at a row (empty when the answer had no dictionary there).
    PlistDictionary person(std::size_t section, std::size_t row) const;
    // The position of a title, or nothing.
    std::optional<std::size_t> positionOf(const std::string& title) const;

private:
    void addSection(std::string title, PlistValue persons);

    std::vector<std::string> _titles;
    std::vector<std::vector<std::string>> _names;
    std::vector<PlistArray> _persons;
};

} // namespace veltrane
