#pragma once

#include "Contacts/CompanyDirectoryList.h"
#include "Contacts/DirectoryFinder.h"
#include "Kit/SearchBar.h"
#include "Kit/TableView.h"
#include "Kit/ViewController.h"
#include "Widgets/AsyncRequest.h"
#include "Widgets/LoadStateView.h"

#include <memory>
#include <optional>
#include <string>

namespace veltrane {

namespace kit {
    class NavigationController;
}

// The company directory page of the contacts tab, and (as a second instance with a search text)
// the results of a search by name. The list comes from the management server in sections with an
// index; a row opens the person's detail screen.
class CompanyContactsViewController : public kit::ViewController,
                                      public kit::TableViewDataSource,
                                      public kit::TableViewDelegate,
                                      public kit::SearchBarDelegate,
                                      public AsyncRequestDelegate {
public:
    void loadView() override;
    void viewDidLoad() override;

    // Detail and result screens are pushed onto the navigation stack that holds `controller`.
    void setNavigationController(kit::ViewController& controller);
    kit::NavigationController* storedNavigationController() const;

    void setSSearch(std::optional<std::string> text) { _sSearch = std::move(text); }
    const std::optional<std::string>& sSearch() const { return _sSearch; }
    bool isSearchResults() const { return _sSearch.has_value(); }

    // Starts this screen's request: the whole directory, or the search.
    void GetContactFromSvr();
    // Turns an answer's bytes into the list, or says the server failed.
    void receiveAnswer(const std::string& body);
    void loadListData(CompanyDirectoryList list);

    void requestDone(AsyncRequest& request) override;
    void requestWentWrong(AsyncRequest& request) override;

    int numberOfSectionsInTableView(kit::TableView& table) override;
    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    std::optional<std::string> titleForHeaderInSection(kit::TableView& table, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(kit::TableView& table) override;
    int sectionForSectionIndexTitle(kit::TableView& table, const std::string& title, int index) override;
    bool canEditRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    std::optional<kit::IndexPath> willSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    void didSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;

    // Typing filters the loaded directory on the handset; the search button still asks the server,
    // whose answer replaces what was found here.
    void textDidChange(kit::SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(kit::SearchBar& bar) override;
    void searchBarTextDidEndEditing(kit::SearchBar& bar) override;

    std::shared_ptr<kit::TableView> tableView() const { return _tableView; }
    std::shared_ptr<kit::SearchBar> searchBar() const { return _searchBar; }
    std::shared_ptr<CompanyContactsViewController> viewControllerSearch() const { return _viewControllerSearch; }
    const CompanyDirectoryList& list() const { return _list; }
    // What the table shows: the persons found on the handset while text is typed (or until the
    // server's search answer arrives), else the list.
    const CompanyDirectoryList& shownList() const { return _found ? *_found : _list; }
    bool isShowingFound() const { return _found.has_value(); }
    bool hasFinder() const { return _finder != nullptr; }
    // The results screen starts with what the handset found for the same text.
    void setFound(std::optional<CompanyDirectoryList> found);

    // On the 320 × 480 screen the table is 368 points of a 416-point page; taller pages keep that margin
    // at the bottom and give the rest to the table.
    static constexpr double tableBottomMargin = 416 - 368;
    static constexpr double rowHeight = 50;
    static constexpr double searchBarHeight = 55;
    static constexpr double searchBarShortfall = 100;
    static constexpr const char* cellIdentifier = "TableSampleIdentifier";
    static constexpr const char* notJoinedMessage = "请先激活设备...";
    static constexpr const char* serverErrorMessage = "服务器错误";
    static constexpr const char* backTitle = "推荐";
    static constexpr const char* searchPlaceholder = "搜索姓名";
    static constexpr const char* resultsTitle = "搜索结果";
    static constexpr const char* noMatchMessage = "没有找到这个名字的同事";
    static constexpr const char* emptyDirectoryMessage = "公司通讯录里还没有人";
    static constexpr int avatarCount = 10;

    std::shared_ptr<LoadStateView> loadState() const { return _loadState; }

private:
    void openPerson(kit::IndexPath path);
    void makeFinder();
    void filter(const std::string& text);
    // The line where the list would be; with `retry`, a 重试 button that asks again.
    void showState(const std::string& text, bool retry);

    CompanyDirectoryList _list;
    std::optional<CompanyDirectoryList> _found;
    std::shared_ptr<const DirectoryFinder> _finder;
    std::string _typed;
    std::shared_ptr<kit::TableView> _tableView;
    std::shared_ptr<kit::SearchBar> _searchBar;
    std::shared_ptr<LoadStateView> _loadState;
    std::weak_ptr<kit::ViewController> _navigationOwner;
    std::shared_ptr<CompanyContactsViewController> _viewControllerSearch;
    std::optional<std::string> _sSearch;
};

} // namespace veltrane
