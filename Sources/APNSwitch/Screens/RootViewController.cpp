/*
 * Builds the home screen of the APN area in code: a fixed table serves as a grid, and one of its
 * rows carries the image buttons. The outer buttons go through quickInstall, which asks the store
 * to publish the active record and falls back to the settings screen when there is none; the
 * middle button opens that screen directly. The settings and system information screens are
 * created on first use and kept, so each is checked against the navigation stack before it is
 * pushed. The advert strip is placed from the same row calculation that places the buttons.
 */
#include "APNSwitch/Screens/RootViewController.h"

#include "APNSwitch/ApnActivationRequest.h"
#include "APNSwitch/ProfilePublisher.h"
#include "APNSwitch/Screens/ApnAlert.h"
#include "APNSwitch/Screens/ApnServices.h"
#include "APNSwitch/Screens/AvertShowViewController.h"
#include "APNSwitch/Screens/MainApnSetController.h"
#include "APNSwitch/Screens/SysInfoViewController.h"
#include "Kit/Application.h"
#include "Kit/BarButtonItem.h"
#include "Kit/Button.h"
#include "Kit/Device.h"
#include "Kit/ImageView.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Platform/RunLoop.h"
#include "Widgets/BrowserNotice.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace veltrane {

namespace {
    constexpr const char* cellIdentifier = "RootCell";

    // "3.2" and later: tablets of that system put the buttons lower.
    bool systemAtLeast3_2(const std::string& version)
    {
        // "3.1.3" reads as 3 and 1 and fails, while "4.0" passes on its major number alone. A bare
        // "3" leaves minor at 0 and fails; text without a leading number gives major 0 and fails
        // too.
        std::istringstream parts(version);
        int major = 0, minor = 0;
        char dot = 0;
        parts >> major >> dot >> minor;
        return major > 3 || (major == 3 && minor >= 2);
    }
} // namespace

RootViewController::RootViewController()
{
    setTitle("Dravix");
}

kit::Rect RootViewController::advertFrameFor(
    double viewWidth, double viewHeight, double coveredBottom, double buttonsBottom)
{
    // With a 320 by 416 view, 49 points covered and buttons ending at 285, bottom is 367 and top
    // is max(285, 267) = 285, so the strip is 82 points high instead of 100. On a width of 768, x
    // is 221.5 rounded to 222. Buttons that reach below bottom give a height of 0, not a negative
    // one.
    double bottom = viewHeight - coveredBottom;
    double top = std::max(buttonsBottom, bottom - advertHeight);
    double x = viewWidth > 320 ? std::round((viewWidth - advertWidth) / 2) : advertX;
    return { x, top, advertWidth, std::max(0.0, bottom - top) };
}

int RootViewController::buttonRowFor(double tableHeight, bool tablet)
{
    if (tablet)
        return 6;
    // A table 460 points high gives row 4, and one of 380 gives row 3. The clamp keeps the result
    // within rows 0 to 6, so the buttons have a row at any height.
    return std::clamp(static_cast<int>(std::floor(tableHeight / 100)), 0, rowCount - 1);
}

void RootViewController::loadView()
{
    auto root = std::make_shared<kit::View>(kit::Screen::main().applicationFrame());
    root->setAutoresizingMask(kit::FlexibleSize);
    _tableView = std::make_shared<kit::TableView>(root->bounds());
    _tableView->setAutoresizingMask(kit::FlexibleSize);
    _tableView->setRowHeight(rowHeight);
    // The rows take 7 * 55 = 385 points and serve only as a grid, so scrolling, separators and
    // selection are switched off.
    _tableView->setScrollEnabled(false);
    _tableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
    _tableView->setAllowsSelection(false);
    _tableView->setBackgroundView(std::make_shared<kit::ImageView>(kit::Image::named("mainbackImg.png")));
    root->addSubview(_tableView);
    setView(root);
}

void RootViewController::viewDidLoad()
{
    auto info = std::make_shared<kit::Button>(kit::ButtonType::InfoLight, kit::Rect { 0, 0, 40, 30 });
    info->addAction(weakAction(&RootViewController::aboutMeView), kit::ControlEventTouchUpInside);
    navigationItem().setRightBarButtonItem(kit::BarButtonItem::withCustomView(info));

    // Both roles are set before reloadData, which needs them to fill the table.
    _tableView->setDataSource(self<kit::TableViewDataSource>());
    _tableView->setDelegate(self<kit::TableViewDelegate>());
    _tableView->reloadData();

    _avertController = std::make_shared<AvertShowViewController>();
    bool tablet = kit::Device::current().userInterfaceIdiom() == kit::UserInterfaceIdiom::Pad;
    // The buttons start 5 points into their row and are 60 high, so they end at 65, which is 10
    // points past the 55-point row. For row 4 that makes 4 * 55 + 65 = 285. A change to the button
    // frames has to be carried over to buttonRowBottom.
    double buttonsBottom = buttonRowFor(_tableView->frame().height(), tablet) * rowHeight + buttonRowBottom;
    // A screen that hides the tab bar when pushed has its full height for the strip.
    double covered = hidesBottomBarWhenPushed() ? 0 : tabBarHeight;
    // What shows of this screen: the application frame under the navigation bar. The view itself
    // may reach further down, behind the bars.
    double shown = kit::Screen::main().applicationFrame().height();
    if (auto* navigation = navigationController(); navigation && !navigation->isNavigationBarHidden())
        shown -= navigation->navigationBar()->frame().height();
    showChildViewController(
        *_avertController, *view(), advertFrameFor(view()->bounds().width(), shown, covered, buttonsBottom));

    ApnActivationRequest(ApnServices::activationEndpoint()).getNumberByThread();
}

int RootViewController::numberOfRowsInSection(kit::TableView&, int)
{
    return rowCount;
}

std::shared_ptr<kit::TableViewCell> RootViewController::cellForRowAtIndexPath(
    kit::TableView& table, kit::IndexPath path)
{
    // A new cell each time instead of a reused one, so no row can inherit the buttons of another.
    auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, cellIdentifier);
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    // The rows are only a grid for the buttons: the home artwork shows through them.
    cell->setBackgroundColor(kit::Color::clearColor());
    cell->contentView()->setBackgroundColor(kit::Color::clearColor());
    bool tablet = kit::Device::current().userInterfaceIdiom() == kit::UserInterfaceIdiom::Pad
        && systemAtLeast3_2(kit::Device::current().systemVersion());
    // The row is worked out from the table's height at the time of the call.
    if (path.row == buttonRowFor(table.frame().height(), tablet)) {
        // The row of buttons keeps its 320 points, centred on wider screens: centred in the content
        // view as it is now, and kept centred as the table stretches the cell to its own width.
        auto row = makeButtonRow();
        // A content width of 320 gives an offset of 0, and one of 768 gives (768 - 320) / 2 = 224.
        double width = cell->contentView()->bounds().width();
        row->setFrame(row->frame().offsetBy(std::floor((width - buttonRowWidth) / 2), 0));
        row->setAutoresizingMask(kit::FlexibleLeftMargin | kit::FlexibleRightMargin);
        cell->contentView()->addSubview(row);
    }
    return cell;
}

std::optional<kit::IndexPath> RootViewController::willSelectRowAtIndexPath(kit::TableView&, kit::IndexPath)
{
    // Returning no path refuses the selection; touches matter only on the buttons.
    return std::nullopt;
}

std::shared_ptr<kit::View> RootViewController::makeButtonRow()
{
    // The button frames overlap their neighbours by 3 points: the left one ends at 128 where the
    // middle starts at 125, and the middle ends at 205 where the right starts at 202.
    auto row = std::make_shared<kit::View>(kit::Rect { 0, 0, buttonRowWidth, rowHeight });
    row->addSubview(makeImageButton("button_left.png", { 28, 5, 100, 60 }, 1));
    // subviews().back() is the button just added, so each addAction has to follow its own
    // addSubview directly.
    row->subviews().back()->self<kit::Control>()->addAction(
        weakAction(&RootViewController::readInternetApn), kit::ControlEventTouchUpInside);
    row->addSubview(makeImageButton("button_middle.png", { 125, 5, 80, 60 }, 0));
    // The controller owns the table and, through it, the buttons. A strong pointer in the action
    // would close that ring and keep the screen alive for good.
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    row->subviews().back()->self<kit::Control>()->addAction(
        [weak](kit::Control& sender) {
            if (auto strong = std::static_pointer_cast<RootViewController>(weak.lock()))
                strong->gotoMainApnSeting(sender.tag());
        },
        kit::ControlEventTouchUpInside);
    row->addSubview(makeImageButton("button_right.png", { 202, 5, 100, 60 }, 2));
    row->subviews().back()->self<kit::Control>()->addAction(
        weakAction(&RootViewController::readIntrantApn), kit::ControlEventTouchUpInside);
    return row;
}

std::shared_ptr<kit::Button> RootViewController::makeImageButton(const std::string& image, kit::Rect frame, int tag)
{
    // The artwork carries the caption: no title text.
    auto button = std::make_shared<kit::Button>(kit::ButtonType::Custom, frame);
    button->setImage(kit::Image::named(image));
    button->setTag(tag);
    return button;
}

void RootViewController::readInternetApn()
{
    quickInstall(ApnListKind::Internet);
}

void RootViewController::readIntrantApn()
{
    quickInstall(ApnListKind::Intranet);
}

void RootViewController::quickInstall(ApnListKind kind)
{
    // Without an active record the settings open on the segment of the same kind, where one can be
    // chosen. A published profile leads to the browser notice, which is told whether the browser
    // took it over.
    auto result = ApnServices::store()->quickInstall(kind);
    switch (result.outcome) {
    case ApnStore::QuickOutcome::NoActiveRecord:
        gotoMainApnSeting2(kind == ApnListKind::Internet ? 0 : 1);
        break;
    case ApnStore::QuickOutcome::ProfileMissing:
        // Both lists say the same here.
        ApnAlert::show(std::string(missingProfileMessage(ApnListKind::Internet)));
        break;
    case ApnStore::QuickOutcome::Published:
        BrowserNotice::show(result.handedToBrowser, *this);
        break;
    }
}

void RootViewController::gotoMainApnSeting(int senderTag)
{
    // Only tag 2 leads to the private segment; the middle button carries tag 0 and so opens the
    // public one.
    gotoMainApnSeting2(senderTag == 2 ? 1 : 0);
}

void RootViewController::gotoMainApnSeting2(int segment)
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    if (!_mainAPNcontroller)
        _mainAPNcontroller = MainApnSetController::make();
    // The kept screen may still be on the stack (a quick button pressed twice during the push).
    for (auto& controller : navigation->viewControllers())
        if (controller == _mainAPNcontroller)
            return;
    // Comes before the push, so the kept screen arrives with the right segment and a newly made
    // list. When the screen is already on the stack, the return above leaves its segment alone.
    _mainAPNcontroller->setDefaultSegmentValue(segment);
    navigation->pushViewController(_mainAPNcontroller, true);
}

void RootViewController::aboutMeView()
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    if (!_ViewControllerSysInfo) {
        // The title is set here because the screen copies it into its own navigation bar.
        _ViewControllerSysInfo = SysInfoViewController::make();
        _ViewControllerSysInfo->setTitle("关于我们");
    }
    for (auto& controller : navigation->viewControllers())
        if (controller == _ViewControllerSysInfo)
            return;
    navigation->pushViewController(_ViewControllerSysInfo, true);
}

void RootViewController::applicationDidEnterBackground()
{
    auto& app = kit::Application::shared();
    auto* appPointer = &app;
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    // The handler reads the id from the member, since it is known only once beginBackgroundTask
    // has returned. An id of 0 means no task; resetting it after the end keeps a second call from
    // ending the same task twice.
    _backgroundTask = app.beginBackgroundTask([weak, appPointer] {
        // The platform calls this when the time is up; the task ends on the main thread.
        RunLoop::main().post([weak, appPointer] {
            auto strong = std::static_pointer_cast<RootViewController>(weak.lock());
            if (!strong || strong->_backgroundTask == 0)
                return;
            appPointer->endBackgroundTask(strong->_backgroundTask);
            strong->_backgroundTask = 0;
        });
    });
    // Read here on the main thread; the worker only compares it.
    double remaining = app.backgroundTimeRemaining();
    ApnServices::store()->publisher().applicationDidEnterBackground([remaining] { return remaining; });
}

} // namespace veltrane
