/*
 * Shows the company directory, or the results of a name search when a search text is set, as a
 * table in sections. A server answer passes from requestDone() through receiveAnswer() to
 * loadListData(), which replaces the list, reloads the table and, on the directory page, has a
 * finder built in the background. Typed text goes through filter() to that finder, and its matches
 * lie over the list until they are cleared. The table's methods read shownList(), which picks
 * between the two, and shift sections by one for the placeholder row. Much of this may run before
 * the view is loaded, hence the null checks on views.
 */
#include "Contacts/Screens/CompanyContactsViewController.h"

#include "Contacts/Screens/ContactsSubViewController.h"
#include "Core/DataLoader.h"
#include "Core/SettingsStore.h"
#include "Core/TaskHelper.h"
#include "Kit/BarButtonItem.h"
#include "Kit/Image.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Platform/Log.h"
#include "Widgets/TextOverlay.h"

namespace veltrane {

void CompanyContactsViewController::loadView()
{
    auto root = kit::make<kit::View>(kit::Screen::main().applicationFrame());
    root->setAutoresizingMask(kit::FlexibleSize);
    root->setBackgroundColor(kit::Color::whiteColor());

    _tableView = kit::make<kit::TableView>(
        kit::Rect(0, 0, root->bounds().width(), root->bounds().height() - tableBottomMargin));
    _tableView->setAutoresizingMask(kit::FlexibleSize);
    _tableView->setShowsVerticalScrollIndicator(false);
    _tableView->setShowsHorizontalScrollIndicator(false);
    _tableView->setRowHeight(rowHeight);
    _tableView->setSectionIndexMinimumDisplayRowCount(1);
    // A results screen has no search bar of its own, so _searchBar stays null there.
    if (!isSearchResults()) {
        // The table stretches its header to its own width; the bar inside leaves the index free.
        auto header = kit::make<kit::View>(kit::Rect(0, 0, _tableView->bounds().width(), searchBarHeight));
        _searchBar = kit::make<kit::SearchBar>(
            kit::Rect(0, 0, _tableView->bounds().width() - searchBarShortfall, searchBarHeight));
        _searchBar->setAutoresizingMask(kit::FlexibleWidth);
        _searchBar->setPlaceholder(searchPlaceholder);
        _searchBar->setDelegate(self<kit::SearchBarDelegate>());
        header->addSubview(_searchBar);
        _tableView->setTableHeaderView(header);
    }
    _tableView->setDataSource(self<kit::TableViewDataSource>());
    _tableView->setDelegate(self<kit::TableViewDelegate>());
    root->addSubview(_tableView);
    // Under the search bar, where the first names would be.
    double stateTop = isSearchResults() ? 0 : searchBarHeight;
    // Starts below the search bar, so typing stays possible while a message or the loading state
    // covers the rows.
    _loadState = kit::make<LoadStateView>(
        kit::Rect(0, stateTop, root->bounds().width(), _tableView->frame().height() - stateTop));
    _loadState->setAutoresizingMask(kit::FlexibleSize);
    _loadState->setBackgroundColor(kit::Color::whiteColor()); // over the empty table's bands
    root->addSubview(_loadState);
    setView(root);
}

void CompanyContactsViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (isSearchResults())
        setTitle(resultsTitle);
    GetContactFromSvr();
}

// Kept weakly, so this screen does not keep the other one alive.
void CompanyContactsViewController::setNavigationController(kit::ViewController& controller)
{
    _navigationOwner = controller.weak_from_this();
}

kit::NavigationController* CompanyContactsViewController::storedNavigationController() const
{
    // Once the owner is gone, this screen's own navigation controller serves. The result may be
    // null either way, and callers check for that.
    auto owner = _navigationOwner.lock();
    return owner ? owner->navigationController() : navigationController();
}

void CompanyContactsViewController::GetContactFromSvr()
{
    if (!SettingsStore::shared().exists()) {
        // A results screen not yet on screen says it when its view loads and asks again.
        if (isViewLoaded()) {
            TextOverlay::show(notJoinedMessage, *this);
            showState(notJoinedMessage, false);
        }
        return;
    }
    // The search text alone decides which address is asked, so it has to be set before this call.
    auto url = _sSearch ? DataLoader::getCompanyDirectorySearchUrl(*_sSearch) : DataLoader::getCompanyDirectoryUrl();
    if (!url) {
        if (isViewLoaded())
            showState(TaskHelper::noServerMessage, false);
        return;
    }
    Log::info("addressBook list addr is " + *url);
    // Loading shows only on an empty page; rows already there stay visible while a new answer is
    // on its way.
    if (_loadState && shownList().sectionCount() == 0)
        _loadState->showLoading();
    AsyncRequest::startGet(*url, self<AsyncRequestDelegate>());
}

void CompanyContactsViewController::showState(const std::string& text, bool retry)
{
    // Before loadView() there is nowhere to write the message, and it is dropped.
    if (!_loadState)
        return;
    std::function<void()> again;
    if (retry) {
        // The screen owns the state view, which is handed this closure; a strong pointer here
        // could keep the screen alive through its own view.
        std::weak_ptr<kit::ViewController> weak = weak_from_this();
        again = [weak] {
            if (auto screen = std::dynamic_pointer_cast<CompanyContactsViewController>(weak.lock()))
                screen->GetContactFromSvr();
        };
    }
    _loadState->showMessage(text, std::move(again));
}

void CompanyContactsViewController::requestDone(AsyncRequest& request)
{
    receiveAnswer(request.responseString());
}

// The request may carry no error object, so both the log line and the message have a fallback
// text.
void CompanyContactsViewController::requestWentWrong(AsyncRequest& request)
{
    Log::info("Error: " + (request.error() ? request.error()->detail : std::string("no answer")));
    // What the page holds stays; an empty page says why and offers to ask again.
    if (shownList().sectionCount() == 0)
        showState(request.error() ? request.error()->description : std::string(serverErrorMessage), true);
    else if (_loadState)
        _loadState->clear();
}

void CompanyContactsViewController::receiveAnswer(const std::string& body)
{
    auto list = CompanyDirectoryList::fromAnswer(
        body, isSearchResults() ? CompanyDirectoryList::Kind::Search : CompanyDirectoryList::Kind::Directory);
    // An answer that cannot be read leaves the current list and finder in place. The overlay
    // reports it in any case; the lasting message with its retry button appears only when there
    // are no rows to cover.
    if (!list) {
        TextOverlay::show(serverErrorMessage, *this);
        if (shownList().sectionCount() == 0)
            showState(serverErrorMessage, true);
        return;
    }
    loadListData(std::move(*list));
}

void CompanyContactsViewController::loadListData(CompanyDirectoryList list)
{
    _list = std::move(list);
    // Matches from the previous list would otherwise hide the new one, as shownList() prefers
    // them. Typed text is applied again once the new finder arrives.
    _found.reset();
    if (!isSearchResults())
        makeFinder();
    if (_tableView)
        _tableView->reloadData();
    // An empty directory offers to ask again; a search without a match does not, as the server has
    // answered it.
    if (shownList().sectionCount() == 0)
        showState(isSearchResults() ? noMatchMessage : emptyDirectoryMessage, !isSearchResults());
    else if (_loadState)
        _loadState->clear();
}

// An empty value brings back the full list, while a list without sections still counts as found
// and shows no people. The load state is cleared only when there are rows, so a loading or error
// message otherwise stays. The search button calls this before the results screen's view exists.
void CompanyContactsViewController::setFound(std::optional<CompanyDirectoryList> found)
{
    _found = std::move(found);
    if (_tableView)
        _tableView->reloadData();
    if (_loadState && shownList().sectionCount() > 0)
        _loadState->clear();
}

// Each person's pinyin is worked out once per directory answer, on a worker. The finder of the
// previous answer serves until then: it holds its own copy of the persons it finds.
void CompanyContactsViewController::makeFinder()
{
    // The worker may outlast the screen; the weak pointer lets the screen go, and the finder is
    // then dropped.
    std::weak_ptr<CompanyContactsViewController> weak = self<CompanyContactsViewController>();
    DirectoryFinder::makeInBackground(_list, [weak](std::shared_ptr<const DirectoryFinder> finder) {
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->_finder = std::move(finder);
        // Applies what was typed while no finder was ready, or refreshes matches that came from
        // the previous one. The new finder has to be stored first, since filter() reads it.
        screen->filter(screen->_typed);
    });
}

void CompanyContactsViewController::filter(const std::string& text)
{
    // Remembered even when there is no finder yet, for makeFinder() to use later.
    _typed = text;
    // True for an empty text as well as for one of spaces only, since neither holds another
    // character.
    bool blank = text.find_first_not_of(' ') == std::string::npos;
    if (blank || !_finder) {
        // Without matches on show there is nothing to take back, and the table is spared a reload.
        if (_found)
            setFound(std::nullopt);
        return;
    }
    setFound(_finder->results(text));
}

void CompanyContactsViewController::textDidChange(kit::SearchBar&, const std::string& text)
{
    filter(text);
}

// Section 0 is a placeholder row above the people; the answer's sections follow it.
int CompanyContactsViewController::numberOfSectionsInTableView(kit::TableView&)
{
    // With no people at all the count is still 1, the placeholder.
    return 1 + static_cast<int>(shownList().sectionCount());
}

int CompanyContactsViewController::numberOfRowsInSection(kit::TableView&, int section)
{
    if (section == 0)
        return 1;
    // Table section 3 is section 2 of the list.
    return static_cast<int>(shownList().namesIn(static_cast<std::size_t>(section - 1)).size());
}

std::shared_ptr<kit::TableViewCell> CompanyContactsViewController::cellForRowAtIndexPath(
    kit::TableView& table, kit::IndexPath path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(cellIdentifier);
    if (!cell)
        cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default, cellIdentifier);
    if (path.section == 0) {
        // A reused cell still carries the name and pictures of its last row, so the placeholder
        // has to blank them.
        cell->textLabel()->setText("");
        cell->imageView()->setImage({});
        cell->imageView()->setHighlightedImage({});
        return cell;
    }
    cell->textLabel()->setText(
        shownList().namesIn(static_cast<std::size_t>(path.section - 1)).at(static_cast<std::size_t>(path.row)));
    // Ten pictures ship; they repeat down a long section, so no name loses its picture.
    cell->imageView()->setImage(kit::Image::named(std::to_string(path.row % avatarCount)));
    cell->imageView()->setHighlightedImage(kit::Image::named("1.png"));
    return cell;
}

std::optional<std::string> CompanyContactsViewController::titleForHeaderInSection(kit::TableView&, int section)
{
    if (section == 0)
        return std::string();
    return shownList().titles().at(static_cast<std::size_t>(section - 1));
}

std::vector<std::string> CompanyContactsViewController::sectionIndexTitlesForTableView(kit::TableView&)
{
    // What was found is one untitled section: no index beside it.
    return isShowingFound() ? std::vector<std::string> {} : shownList().titles();
}

int CompanyContactsViewController::sectionForSectionIndexTitle(kit::TableView&, const std::string& title, int)
{
    // A title the list does not hold goes to the last section, never past the end.
    auto position = shownList().positionOf(title);
    // In a list of five sections, a title at position 2 gives table section 3, and an unknown one
    // gives 5, the last. An empty list gives 0, the placeholder.
    return position ? 1 + static_cast<int>(*position) : static_cast<int>(shownList().sectionCount());
}

// Deleting a row would remove nobody from the directory, so the list offers no deletion.
bool CompanyContactsViewController::canEditRowAtIndexPath(kit::TableView&, kit::IndexPath)
{
    return false;
}

std::optional<double> CompanyContactsViewController::heightForRowAtIndexPath(kit::TableView&, kit::IndexPath path)
{
    // The directory page keeps the placeholder as a blank row of 50 points; a results screen folds
    // it to nothing, yet the section still exists there and the shift by one holds for both.
    if (path.section == 0)
        return isSearchResults() ? 0 : rowHeight;
    return rowHeight;
}

std::optional<kit::IndexPath> CompanyContactsViewController::willSelectRowAtIndexPath(
    kit::TableView&, kit::IndexPath path)
{
    // The placeholder stands for nobody, so its selection is refused; openPerson() checks for it
    // again.
    if (path.section == 0)
        return std::nullopt;
    return path;
}

void CompanyContactsViewController::didSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path)
{
    table.deselectRowAtIndexPath(path, true);
    openPerson(path);
}

void CompanyContactsViewController::openPerson(kit::IndexPath path)
{
    auto* navigation = storedNavigationController();
    if (!navigation || path.section == 0)
        return;
    auto section = static_cast<std::size_t>(path.section - 1);
    auto detail = kit::make<ContactsSubViewController>();
    detail->setDictContact(shownList().person(section, static_cast<std::size_t>(path.row)));
    detail->setTitle(shownList().titles().at(section));
    // The back button of the detail screen is the entry below it: the screen the row was chosen on.
    if (auto below = navigation->topViewController())
        below->navigationItem().setBackBarButtonItem(
            kit::BarButtonItem::withTitle(backTitle, kit::BarButtonItemStyle::Bordered));
    // Pushed last: before this, the top of the stack is still the screen the row was chosen on,
    // which is the one whose back button has to be set.
    navigation->pushViewController(detail, true);
}

void CompanyContactsViewController::searchBarSearchButtonClicked(kit::SearchBar& bar)
{
    bar.resignFirstResponder();
    auto* navigation = storedNavigationController();
    // One results screen is made at the first search and used again for later ones.
    if (!_viewControllerSearch)
        _viewControllerSearch = kit::make<CompanyContactsViewController>();
    // Comes first, because the text is what makes the new instance a results screen: the request
    // below and the way its answer is read both depend on it.
    _viewControllerSearch->setSSearch(bar.text());
    // Matches from the handset fill the screen at once, until the server's answer replaces them.
    // Without a finder, those of an earlier search are cleared.
    _viewControllerSearch->setFound(_finder ? std::optional(_finder->results(bar.text())) : std::nullopt);
    _viewControllerSearch->setTitle(resultsTitle);
    // At a first search the view is not loaded yet, so a missing server or activation is not
    // reported here; viewDidLoad() asks again and reports it then.
    _viewControllerSearch->GetContactFromSvr();
    if (!navigation)
        return;
    auto visible = navigation->visibleViewController();
    // A results screen already in view has been refreshed by the calls above; pushing it a second
    // time would put the same screen on the stack twice.
    if (visible == _viewControllerSearch || !visible)
        return;
    // Set before the push, so that a row opened from the results finds its navigation stack
    // through the screen that was visible here.
    _viewControllerSearch->setNavigationController(*visible);
    navigation->pushViewController(_viewControllerSearch, true);
}

void CompanyContactsViewController::searchBarTextDidEndEditing(kit::SearchBar& bar)
{
    bar.resignFirstResponder();
}

} // namespace veltrane
