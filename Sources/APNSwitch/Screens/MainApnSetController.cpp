/*
 * Runs the APN settings screen: the selected segment decides between the public and the private
 * list, and showList swaps in a newly made list screen as a child. The list reports back through
 * ApnListDelegate, and those calls push the new-APN form or the edit form, each created once and
 * then kept. The segmented control is the one record of the current kind, which selectedKind reads
 * for both the list and the forms. viewDidLoad has to run first, because it makes sure that the
 * segments and the edit button exist.
 */
#include "APNSwitch/Screens/MainApnSetController.h"

#include "APNSwitch/Screens/ApnBackButton.h"
#include "APNSwitch/Screens/EditApnInfoController.h"
#include "APNSwitch/Screens/InternetViewController.h"
#include "APNSwitch/Screens/IntranetViewController.h"
#include "APNSwitch/Screens/NetworkViewController.h"
#include "Kit/NavigationController.h"

namespace veltrane {

std::shared_ptr<MainApnSetController> MainApnSetController::make()
{
    // Plain new, because the constructor is private and std::make_shared could not reach it.
    return std::shared_ptr<MainApnSetController>(new MainApnSetController());
}

MainApnSetController::MainApnSetController()
{
    setLayoutName("MainApnSetController");
    setTitle("APN设置");
}

void MainApnSetController::setOutlet(const std::string& name, const std::shared_ptr<kit::View>& view)
{
    // A view of another type casts to null; viewDidLoad then builds its own segments, or leaves
    // the scroll area out.
    if (name == "uiS")
        _uiS = std::dynamic_pointer_cast<kit::SegmentedControl>(view);
    else if (name == "scrollArea")
        _scrollArea = std::dynamic_pointer_cast<kit::ScrollView>(view);
}

std::function<void(kit::Control&)> MainApnSetController::actionNamed(const std::string& name)
{
    if (name == "toggleControls")
        return weakAction(&MainApnSetController::toggleControls);
    return {};
}

void MainApnSetController::viewDidLoad()
{
    navigationItem().setLeftBarButtonItem(ApnBackButton::item(weakAction(&MainApnSetController::back)));
    // Created before showList runs below, which resets the title and hands the item to the bar.
    _editButton = kit::BarButtonItem::withTitle(deleteTitle, kit::BarButtonItemStyle::Bordered);
    _editButton->setTarget(self<MainApnSetController>(), &MainApnSetController::deleteTableRow);
    navigationItem().setRightBarButtonItem(_editButton);
    if (!_uiS) {
        // A layout without its segments still switches lists.
        _uiS = std::make_shared<kit::SegmentedControl>(std::vector<std::string> { "公网", "专网" });
        _uiS->setFrame({ 10, 8, 300, 36 });
        _uiS->addAction(weakAction(&MainApnSetController::toggleControls), kit::ControlEventValueChanged);
        view()->addSubview(_uiS);
    }
    if (_scrollArea) {
        kit::Size size = _scrollArea->frame().size;
        // A frame 416 points high gets 416 + 280 = 696 points of content, which leaves 280 to
        // scroll.
        _scrollArea->setContentSize({ size.width, size.height + extraScrollHeight });
    }
    if (_uiS->selectedSegmentIndex() == kit::SegmentedControl::noSegment)
        _uiS->setSelectedSegmentIndex(0);
    if (!_list)
        showList();
}

ApnListKind MainApnSetController::selectedKind() const
{
    // A missing control or one without a selection counts as the public list.
    return _uiS && _uiS->selectedSegmentIndex() == 1 ? ApnListKind::Intranet : ApnListKind::Internet;
}

void MainApnSetController::setDefaultSegmentValue(int segment)
{
    view(); // the segments come with the layout
    // Any value other than 0 means the private list. The explicit showList below does not depend
    // on the control reporting a change made in code.
    _uiS->setSelectedSegmentIndex(segment == 0 ? 0 : 1);
    showList();
}

void MainApnSetController::toggleControls()
{
    showList();
}

void MainApnSetController::showList()
{
    // The old child has to leave while _list still points to it; after the assignment below it
    // could no longer be reached from here.
    if (_list)
        _list->removeFromParentViewController();
    if (selectedKind() == ApnListKind::Internet)
        _list = InternetViewController::make();
    else
        _list = IntranetViewController::make();
    _list->setDelegate(self<ApnListDelegate>());
    showChildViewController(*_list, *view(), listFrame);
    // Behind the segments and everything else of this screen.
    view()->sendSubviewToBack(_list->view().get());
    // A new list starts out of delete mode.
    if (_editButton)
        _editButton->setTitle(deleteTitle);
    navigationItem().setRightBarButtonItem(_editButton);
}

void MainApnSetController::deleteTableRow()
{
    if (!_list)
        showList();
    auto table = _list->tableView();
    // The table's own state is toggled, so there is no second flag to fall out of step when
    // showList brings in a new list.
    bool editing = !table->isEditing();
    table->setEditing(editing, true);
    _editButton->setTitle(editing ? doneTitle : deleteTitle);
    // The bar makes its button from the item: hand it the item again so the title shows.
    navigationItem().setRightBarButtonItem(_editButton);
}

void MainApnSetController::back()
{
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void MainApnSetController::navaddApnInfo()
{
    // Only from the top of the stack: a second tap during the push opens nothing more.
    auto* navigation = navigationController();
    if (!navigation || navigation->topViewController().get() != this)
        return;
    if (!_addapnview)
        _addapnview = NetworkViewController::make();
    // Set before every push, because the kept form may last have served the other list.
    _addapnview->setApnType(selectedKind());
    navigation->pushViewController(_addapnview, true);
}

void MainApnSetController::navEditApnInfo(const ApnInfo& record)
{
    // Only from the top of the stack: a second tap during the push opens nothing more.
    auto* navigation = navigationController();
    if (!navigation || navigation->topViewController().get() != this)
        return;
    if (!_editController)
        _editController = EditApnInfoController::make();
    // The kept form still holds the kind and record of its last use, so both are replaced before
    // it is shown.
    _editController->setEditApnType(selectedKind());
    _editController->setApninfo(record);
    navigation->pushViewController(_editController, true);
}

} // namespace veltrane
