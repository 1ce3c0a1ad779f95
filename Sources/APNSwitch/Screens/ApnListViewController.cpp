/*
 * Runs one APN list as a two-section table, with records in section 0 and a single add row in
 * section 1. The vector of records read from the store backs the row counts, cells, edits and
 * deletions, so it has to change before the table is told to reload or drop a row. A row's switch,
 * tap or delete looks up its record by row index; switching and deleting then go to the store by
 * `apn`, and the vector is refilled from what the store returns. Opening the forms is left to the
 * delegate, which is held weakly.
 */
#include "APNSwitch/Screens/ApnListViewController.h"

#include "APNSwitch/ApnStore.h"
#include "APNSwitch/Screens/AboutMeController.h"
#include "APNSwitch/Screens/ApnAlert.h"
#include "APNSwitch/Screens/ApnServices.h"
#include "Kit/Font.h"
#include "Kit/Image.h"
#include "Kit/ImageView.h"
#include "Widgets/BrowserNotice.h"

namespace veltrane {

ApnListViewController::ApnListViewController(Traits traits)
    : _traits(traits)
{
    setLayoutName(_traits.layout);
}

ApnListViewController::~ApnListViewController() = default;

void ApnListViewController::setOutlet(const std::string& name, const std::shared_ptr<kit::View>& view)
{
    // A view of another type under this name casts to null, and viewDidLoad then builds the table
    // itself.
    if (name == "tableView")
        _tableView = std::dynamic_pointer_cast<kit::TableView>(view);
}

std::function<void(kit::Control&)> ApnListViewController::actionNamed(const std::string& name)
{
    if (name == "aboutMeView")
        return weakAction(&ApnListViewController::aboutMeView);
    // An empty function tells the caller that this screen has no action of that name.
    return {};
}

void ApnListViewController::viewDidLoad()
{
    if (!_tableView) {
        // A layout without its table still gives a working list.
        _tableView = std::make_shared<kit::TableView>(view()->bounds());
        _tableView->setAutoresizingMask(kit::FlexibleSize);
        // Index 0 puts the table behind whatever else the layout placed in the view, so those
        // controls stay visible.
        view()->insertSubview(_tableView, 0);
    }
    _tableView->setBackgroundView(std::make_shared<kit::ImageView>(kit::Image::named("tablebackImg.png")));
    _tableView->setDataSource(self<kit::TableViewDataSource>());
    _tableView->setDelegate(self<kit::TableViewDelegate>());
    // Comes after the data source and delegate are set, because the reload at its end asks them
    // for rows.
    readApnInfoForTable();
}

void ApnListViewController::readApnInfoForTable()
{
    auto store = ApnServices::store();
    // Built-ins are restored before the read so that they appear in this same load. It also runs
    // on the re-reads after a failed switch.
    if (_traits.createsBuiltIns)
        store->ensureBuiltInRecords();
    _apnInfoArray = store->readApnInfoForTable(_traits.kind);
    if (_tableView)
        _tableView->reloadData();
}

int ApnListViewController::numberOfSectionsInTableView(kit::TableView&)
{
    return 2;
}

int ApnListViewController::numberOfRowsInSection(kit::TableView&, int section)
{
    return section == 0 ? static_cast<int>(_apnInfoArray.size()) : 1;
}

std::optional<double> ApnListViewController::heightForRowAtIndexPath(kit::TableView&, kit::IndexPath path)
{
    if (_traits.emptyListUsesAddRowHeight && _apnInfoArray.empty())
        return _traits.addRowHeight;
    // With the public list's traits a record row is 60 high and the add row 48.
    return path.section == 0 ? recordRowHeight : _traits.addRowHeight;
}

std::shared_ptr<kit::TableViewCell> ApnListViewController::cellForRowAtIndexPath(
    kit::TableView& table, kit::IndexPath path)
{
    // With three records, rows 0 to 2 of section 0 get record cells; any other path falls through
    // to the add cell, so recordCell can index the vector unchecked.
    if (path.section == 0 && path.row < static_cast<int>(_apnInfoArray.size()))
        return recordCell(table, path.row);
    return addCell(table);
}

std::shared_ptr<kit::TableViewCell> ApnListViewController::recordCell(kit::TableView& table, int row)
{
    auto cell = table.dequeueReusableCellWithIdentifier(recordCellIdentifier);
    if (!cell)
        cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Subtitle, recordCellIdentifier);
    const ApnInfo& record = _apnInfoArray[static_cast<std::size_t>(row)];
    cell->textLabel()->setText(record.apnDesc);
    cell->detailTextLabel()->setText(record.apn);
    cell->imageView()->setImage(kit::Image::named(_traits.rowImage));
    // A fresh switch per row: its tag is the row, and no action of an older row stays attached.
    auto toggle = std::make_shared<kit::Switch>();
    toggle->setTag(row);
    toggle->setOn(record.isActive());
    // The controller keeps the table, which holds the cells and their switches. A strong capture
    // here would close that ring and keep the screen alive, so the action locks a weak pointer and
    // does nothing once the screen is gone.
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    toggle->addAction(
        [weak](kit::Control& sender) {
            if (auto strong = std::static_pointer_cast<ApnListViewController>(weak.lock()))
                strong->openInternetFile(static_cast<kit::Switch&>(sender));
        },
        kit::ControlEventValueChanged);
    cell->setAccessoryView(toggle);
    return cell;
}

std::shared_ptr<kit::TableViewCell> ApnListViewController::addCell(kit::TableView& table)
{
    // A reused add cell already carries its button and action, and nothing in it depends on the
    // records, so it goes back unchanged.
    if (auto reused = table.dequeueReusableCellWithIdentifier(addCellIdentifier))
        return reused;
    auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, addCellIdentifier);
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    auto button = std::make_shared<kit::Button>(_traits.addButtonType, _traits.addButtonFrame);
    button->setImage(kit::Image::named("addAPNimg.png"));
    button->setTitle(addTitle);
    button->setTitleColor(kit::Color::darkGrayColor());
    button->titleLabel()->setFont(kit::Font::named("HelveticaNeue-Bold", 17));
    button->addAction(weakAction(&ApnListViewController::addApnInfo), kit::ControlEventTouchUpInside);
    cell->contentView()->addSubview(button);
    return cell;
}

void ApnListViewController::openInternetFile(kit::Switch& sender)
{
    int row = sender.tag();
    // The tag was the row when the cell was built, so it is checked against the present vector
    // before it is used as an index.
    if (row < 0 || row >= static_cast<int>(_apnInfoArray.size())) {
        ApnAlert::show(noSuchRecordMessage);
        readApnInfoForTable(); // nothing to act on: the switches show the files as they are
        return;
    }
    // The switch has already flipped when this runs, so `isOn()` is the state the user asks for,
    // not the stored one.
    auto result = ApnServices::store()->openInternetFile(
        _traits.kind, _apnInfoArray[static_cast<std::size_t>(row)].apn, sender.isOn());
    switch (result.outcome) {
    case ApnStore::SwitchOutcome::Switched:
        // The store's returned list replaces the whole vector, and the reload rebuilds the
        // switches from it, so rows other than the tapped one also show their stored state.
        _apnInfoArray = std::move(result.records);
        _tableView->reloadData();
        // An empty address means nothing was published, and then there is no browser notice to
        // show.
        if (!result.publishedAddress.empty())
            BrowserNotice::show(result.handedToBrowser, *this);
        break;
    case ApnStore::SwitchOutcome::ProfileMissing:
        ApnAlert::show(std::string(missingProfileMessage(_traits.kind)));
        // Reading again puts the switch back to the stored state, since the user's tap has already
        // moved it.
        readApnInfoForTable();
        break;
    case ApnStore::SwitchOutcome::NoSuchRecord:
        // The file went away (or stopped being a record) since the list was read.
        ApnAlert::show(noSuchRecordMessage);
        readApnInfoForTable();
        break;
    }
}

void ApnListViewController::addApnInfo()
{
    if (auto delegate = _delegate.lock())
        delegate->navaddApnInfo();
}

std::optional<kit::IndexPath> ApnListViewController::willSelectRowAtIndexPath(kit::TableView&, kit::IndexPath path)
{
    // Returning no path refuses the selection, so the add row responds only through its button.
    if (path.section != 0)
        return std::nullopt;
    return path;
}

void ApnListViewController::didSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path)
{
    table.deselectRowAtIndexPath(path, true);
    if (path.section != 0 || path.row >= static_cast<int>(_apnInfoArray.size()))
        return;
    if (auto delegate = _delegate.lock())
        delegate->navEditApnInfo(_apnInfoArray[static_cast<std::size_t>(path.row)]);
}

bool ApnListViewController::isDeletable(kit::IndexPath path) const
{
    // The bounds test comes first because the built-in test indexes the vector. Built-in records
    // can't be deleted, and the add row never qualifies.
    return path.section == 0 && path.row < static_cast<int>(_apnInfoArray.size())
        && !ApnStore::isBuiltInApn(_apnInfoArray[static_cast<std::size_t>(path.row)].apn);
}

bool ApnListViewController::canEditRowAtIndexPath(kit::TableView&, kit::IndexPath path)
{
    return isDeletable(path);
}

kit::TableViewCellEditingStyle ApnListViewController::editingStyleForRowAtIndexPath(
    kit::TableView&, kit::IndexPath path)
{
    return isDeletable(path) ? kit::TableViewCellEditingStyle::Delete : kit::TableViewCellEditingStyle::None;
}

void ApnListViewController::commitEditingStyle(
    kit::TableView& table, kit::TableViewCellEditingStyle style, kit::IndexPath path)
{
    if (style != kit::TableViewCellEditingStyle::Delete || !isDeletable(path))
        return;
    // Copied, not referenced, because the erase below would leave a reference pointing at another
    // record or past the end, and `apn` is still needed for the store.
    ApnInfo record = _apnInfoArray[static_cast<std::size_t>(path.row)];
    // The vector shrinks before the table removes the row, so the row count it reports already
    // matches: deleting one of three records leaves two.
    _apnInfoArray.erase(_apnInfoArray.begin() + path.row);
    table.deleteRowsAtIndexPaths({ path }, true);
    // The store's list has the last word: if the record is still in it, the reload brings the row
    // back.
    _apnInfoArray = ApnServices::store()->deleteRecord(_traits.kind, record.apn);
    table.reloadData();
}

void ApnListViewController::aboutMeView()
{
    if (!_aboutMe) {
        _aboutMe = AboutMeController::make();
        _aboutMeNavigation = std::make_shared<kit::NavigationController>(_aboutMe);
    }
    // Presents nothing while another modal screen is up, so a second tap doesn't stack the help
    // screen.
    if (modalViewController())
        return;
    presentModalViewController(_aboutMeNavigation, true);
}

} // namespace veltrane
