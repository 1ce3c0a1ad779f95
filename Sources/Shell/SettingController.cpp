/*
 * Shows a grouped table fed from one fixed title array and acts on a tapped row by its index.
 * loadView builds the views and makes this controller the table's data source and delegate, so the
 * table then calls back for the row count, the cells and the taps. The first row hands over to a
 * WizardView in the key window, and the other two put up a text overlay.
 */
#include "Shell/SettingController.h"

#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Kit/TableViewCell.h"
#include "Kit/Window.h"
#include "Shell/BCTabBar.h"
#include "Shell/ShellColors.h"
#include "Shell/WizardView.h"
#include "Widgets/TextOverlay.h"

#include <array>

namespace veltrane {

using namespace kit;

namespace {

    // The order is tied to didSelectRowAtIndexPath, which tests path.row against 0, 1 and 2.
    // Moving a title without its branch gives the row another row's action.
    const std::array<const char*, 3> rowTitles { "新手引导", "意见反馈", "检测新版本" };

} // namespace

SettingController::SettingController()
{
    setTitle("设置");
}

void SettingController::loadView()
{
    auto root = make<View>(Screen::main().applicationFrame());
    root->setAutoresizingMask(FlexibleSize);
    root->setBackgroundColor(Color::clearColor());
    Rect tableFrame = root->bounds();
    // The tab bar stays on screen unless it is hidden on push, and a full-height table would run
    // on beneath it.
    if (!hidesBottomBarWhenPushed())
        tableFrame = { tableFrame.x(), tableFrame.y(), tableFrame.width(), tableFrame.height() - BCTabBar::height };
    _tableView = make<TableView>(tableFrame, TableViewStyle::Grouped);
    _tableView->setAutoresizingMask(FlexibleSize);
    _tableView->setRowHeight(rowHeight);
    _tableView->setBackgroundColor(Color::clearColor());
    _tableView->setDataSource(self<SettingController>());
    _tableView->setDelegate(self<SettingController>());
    root->addSubview(_tableView);
    setView(root);
}

void SettingController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setTitle("设置");
    if (auto* stack = navigationController())
        stack->navigationBar()->setTintColor(ShellColors::barTint());
}

int SettingController::numberOfRowsInSection(TableView&, int)
{
    return static_cast<int>(rowTitles.size());
}

std::shared_ptr<TableViewCell> SettingController::cellForRowAtIndexPath(TableView& table, IndexPath path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(cellIdentifier);
    if (!cell)
        cell = make<TableViewCell>(TableViewCellStyle::Default, cellIdentifier);
    cell->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
    // Set outside the branch above because a reused cell still carries the title of its earlier
    // row. at() throws for a row beyond the titles.
    cell->textLabel()->setText(rowTitles.at(static_cast<std::size_t>(path.row)));
    return cell;
}

void SettingController::didSelectRowAtIndexPath(TableView& table, IndexPath path)
{
    if (path.row == 0)
        showIntroduction();
    else if (path.row == 1)
        TextOverlay::show(feedbackNotOffered, *this);
    else if (path.row == 2)
        TextOverlay::show(updateCheckNotOffered, *this);
    table.deselectRowAtIndexPath(path, true);
}

void SettingController::showIntroduction()
{
    // Without a key window there is nothing to cover, and the tap ends with the row deselected.
    Window* window = Window::keyWindow();
    if (!window)
        return;
    auto wizard = WizardView::make({ { 0, 0 }, window->bounds().size });
    wizard->setAutoresizingMask(FlexibleSize);
    window->addSubview(wizard);
}

} // namespace veltrane
