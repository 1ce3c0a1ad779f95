/*
 * Backs a screen of category rows with its own copy of one catalogue part. reload takes that copy
 * and derives the row keys from it, and the row accessors then go from row number to key to
 * applications. Until the first reload there are no rows, and a row out of range yields an empty
 * value.
 */
#include "Apps/AppCatalogModel.h"

#include "Apps/AppCatalog.h"

namespace veltrane {

void AppCatalogModel::reload(const PlistDictionary* appsDictionary)
{
    const PlistDictionary* part = appsDictionary ? AppCatalog::part(*appsDictionary, _mainKey) : nullptr;
    // Copied so that the rows outlive the caller's catalogue; a missing one clears them. The keys
    // must be rebuilt from this same copy, or rows and applications would disagree.
    _appDict = part ? *part : PlistDictionary {};
    _catalogs = AppCatalog::categoryKeys(&_appDict);
}

PlistArray AppCatalogModel::applicationsAt(std::size_t row) const
{
    return row < _catalogs.size() ? AppCatalog::categoryApplications(&_appDict, _catalogs[row]) : PlistArray {};
}

std::string AppCatalogModel::titleAt(std::size_t row) const
{
    return row < _catalogs.size() ? AppCatalog::categoryTitle(_catalogs[row]) : std::string();
}

std::size_t AppCatalogModel::countAt(std::size_t row) const
{
    return applicationsAt(row).size();
}

std::optional<std::string> AppCatalogModel::iconAt(std::size_t row) const
{
    auto applications = applicationsAt(row);
    const PlistValue* icon = applications.empty() ? nullptr : applications.front().get("icon");
    if (!icon || !icon->isString())
        return std::nullopt;
    return icon->string();
}

AppListModel AppCatalogModel::categoryListAt(std::size_t row) const
{
    // AppListModel::category expects a whole catalogue, so the part is wrapped under its main key
    // again.
    PlistDictionary catalog { { _mainKey, PlistValue(_appDict) } };
    return AppListModel::category(&catalog, _mainKey, row < _catalogs.size() ? _catalogs[row] : std::string());
}

} // namespace veltrane
