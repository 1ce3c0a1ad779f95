#pragma once

#include "Core/DataLoader.h"

#include <optional>
#include <string>

namespace veltrane {

// The data of an application list, owned by its screen: either the all-applications list (every
// application that is not mandatory, plus the featured carousel) or one category's list, taken
// once when the list is made. Main thread only.
class AppListModel {
public:
    // What the list screen does after a catalogue request ended.
    struct Change {
        bool endRefreshing = true; // the pull-to-refresh view folds back
        std::optional<std::string> errorMessage; // a 2-second text overlay; the list keeps its entries
        bool focusHeaderCreated = false; // a new header, width x 0.4375, as the table header
        bool focusHeaderRemoved = false; // the table header goes and is forgotten
        bool focusItemsHanded = false; // the header is shown and gets focusItems()
        bool reloadTable = false;
    };

    static AppListModel allApplications();
    // A category list: `catalog` is "carrier" or "company", `subCatalog` a category key.
    static AppListModel category(const PlistDictionary* appsDictionary, std::string catalog, std::string subCatalog);

    bool isCategoryList() const { return !_catalog.empty(); }
    // Asks for the catalogue; a category list asks for nothing and returns false at once.
    bool refresh(DataLoader& loader, DataLoader::Delegate delegate) const;
    // After a catalogue task: rebuilds from the loader's catalogue unless the task failed.
    Change taskFinished(const Result& result, const PlistDictionary* appsDictionary);
    // Replaces the lists from a catalogue (nothing: an empty catalogue).
    Change rebuild(const PlistDictionary* appsDictionary);

    const PlistArray& items() const { return _items; }
    const PlistArray& focusItems() const { return _focusItems; }
    bool hasFocusHeader() const { return _hasFocusHeader; }
    const std::string& catalog() const { return _catalog; }
    const std::string& subCatalog() const { return _subCatalog; }
    // "全部", or the category's title.
    std::string title() const;

    static constexpr double focusHeaderAspect = 0.4375;
    static constexpr double errorOverlaySeconds = 2;

private:
    AppListModel() = default;

    std::string _catalog;
    std::string _subCatalog;
    PlistArray _items;
    PlistArray _focusItems;
    bool _hasFocusHeader = false;
};

} // namespace veltrane
