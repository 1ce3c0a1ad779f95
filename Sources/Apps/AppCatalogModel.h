#pragma once

#include "Apps/AppListModel.h"

#include <optional>
#include <string>
#include <vector>

namespace veltrane {

// The data of a catalogue screen ("推荐" for the operator, "公司" for the company): its categories
// as the last catalogue received lists them. Re-read every time the screen is about to appear;
// it asks for nothing itself. Main thread only.
class AppCatalogModel {
public:
    explicit AppCatalogModel(std::string mainKey)
        : _mainKey(std::move(mainKey))
    {
    }

    void reload(const PlistDictionary* appsDictionary);

    const std::string& mainKey() const { return _mainKey; }
    const PlistDictionary& appDict() const { return _appDict; }
    const std::vector<std::string>& catalogs() const { return _catalogs; }

    std::size_t rowCount() const { return _catalogs.size(); }
    std::string titleAt(std::size_t row) const;
    std::size_t countAt(std::size_t row) const;
    // The icon of the category's first application; nothing for an empty category.
    std::optional<std::string> iconAt(std::size_t row) const;
    // The category list a row opens, titled with the category's title.
    AppListModel categoryListAt(std::size_t row) const;

private:
    PlistArray applicationsAt(std::size_t row) const;

    std::string _mainKey;
    PlistDictionary _appDict;
    std::vector<std::string> _catalogs;
};

} // namespace veltrane
