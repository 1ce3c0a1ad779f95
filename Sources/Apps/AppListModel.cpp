/*
 * Holds the entries behind an application list in one of two modes, told apart by whether _catalog
 * is empty. A category list is filled once by its factory, while the full list starts empty and is
 * filled by rebuild. A refresh leads through the loader to taskFinished, whose Change tells the
 * screen what to update.
 */
#include "Apps/AppListModel.h"

#include "Apps/AppCatalog.h"

namespace veltrane {

AppListModel AppListModel::allApplications()
{
    return AppListModel();
}

AppListModel AppListModel::category(const PlistDictionary* appsDictionary, std::string catalog, std::string subCatalog)
{
    AppListModel model;
    model._catalog = std::move(catalog);
    model._subCatalog = std::move(subCatalog);
    // Reads the model's members because both parameters have been moved from.
    const PlistDictionary* part = appsDictionary ? AppCatalog::part(*appsDictionary, model._catalog) : nullptr;
    model._items = AppCatalog::categoryApplications(part, model._subCatalog);
    return model;
}

bool AppListModel::refresh(DataLoader& loader, DataLoader::Delegate delegate) const
{
    if (isCategoryList())
        return false;
    loader.getAppList(std::move(delegate));
    return true;
}

AppListModel::Change AppListModel::taskFinished(const Result& result, const PlistDictionary* appsDictionary)
{
    // After a failure the entries and the header flag stay untouched and reloadTable remains
    // false.
    if (const auto* error = result.error()) {
        Change change;
        change.errorMessage = error->description;
        return change;
    }
    // An unusable answer left the previous catalogue in the loader: the list is rebuilt from it.
    return rebuild(appsDictionary);
}

AppListModel::Change AppListModel::rebuild(const PlistDictionary* appsDictionary)
{
    static const PlistDictionary emptyCatalog;
    const PlistDictionary& catalog = appsDictionary ? *appsDictionary : emptyCatalog;
    Change change;
    _items = AppCatalog::allApplications(catalog);
    _focusItems = AppCatalog::focusApplications(catalog);
    // The flags report transitions: going from no featured items to three sets focusHeaderCreated,
    // and a second rebuild with three hands the items over again without creating a header.
    // _hasFocusHeader is therefore updated after it is compared.
    if (!_focusItems.empty()) {
        change.focusHeaderCreated = !_hasFocusHeader;
        change.focusItemsHanded = true;
        _hasFocusHeader = true;
    } else {
        change.focusHeaderRemoved = _hasFocusHeader;
        _hasFocusHeader = false;
    }
    change.reloadTable = true;
    return change;
}

std::string AppListModel::title() const
{
    return isCategoryList() ? AppCatalog::categoryTitle(_subCatalog) : AppCatalog::allApplicationsTitle;
}

} // namespace veltrane
