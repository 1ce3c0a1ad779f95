/*
 * Runs the tabbed shell: which navigation stack is selected, which tab the bar marks and whether
 * the More menu lies over the content. A touch on the bar arrives in didSelectTabAtIndex, which
 * shows or hides the menu, switches or resets a stack through selectOrReset and then moves the
 * mark. A stack's tab index is its position in _viewControllers: make fills 0 to 3, and the first
 * More entry chosen adds 4. A selection made before the view exists is only recorded, and loadView
 * shows it later.
 */
#include "Shell/BCTabBarController.h"

#include "APNSwitch/Screens/RootViewController.h"
#include "Apps/Screens/AppsViewController.h"
#include "Contacts/Screens/ContactsViewController.h"
#include "Core/DataLoader.h"
#include "Core/SettingsStore.h"
#include "Kit/Screen.h"
#include "Kit/Window.h"
#include "News/Screens/NewsViewController.h"
#include "Shell/AboutController.h"
#include "Shell/CustomNavigationController.h"
#include "Shell/SettingController.h"
#include "Shell/WizardView.h"
#include "Traffic/Screens/FlowDataViewController.h"

#include <algorithm>
#include <utility>

namespace veltrane {

using namespace kit;

namespace {

    // Both the screen and its stack get the title, because loadTabs reads the stack's own title
    // for the tab's label.
    template <class Screen> std::shared_ptr<CustomNavigationController> stackAround(const char* title)
    {
        auto screen = std::make_shared<Screen>();
        screen->setTitle(title);
        auto stack = CustomNavigationController::withRootViewController(screen);
        stack->setTitle(title);
        return stack;
    }

    // A missing or non-boolean setting counts as not done, so the introduction is shown in those
    // cases too.
    bool introductionDone()
    {
        auto done = SettingsStore::shared().value(SettingsKey::WizardDone);
        return done && done->isBoolean() && done->boolean();
    }

} // namespace

std::shared_ptr<BCTabBarController> BCTabBarController::make()
{
    auto shell = std::make_shared<BCTabBarController>();
    // No view is built yet, so this adds the children and records the first stack as selected;
    // loadView later makes the tabs and shows it.
    shell->setViewControllers(
        { stackAround<NewsViewController>("终端资讯"), stackAround<AppsViewController>("应用推荐"),
            stackAround<ContactsViewController>("通讯录"), stackAround<FlowDataViewController>("流量监控") });
    shell->_tabHighlightImg = highlightImageName;
    // Called after make_shared and not from the constructor, because it hands out a shared handle
    // to the shell, which doesn't exist during construction.
    shell->startLocationManager();
    return shell;
}

BCTabBarController::BCTabBarController()
    : _tabHighlightImg(highlightImageName)
{
}

BCTabBarController::~BCTabBarController() = default;

// The delegate is set before updates start, so the first position already reaches
// didUpdateToLocation.
void BCTabBarController::startLocationManager()
{
    _locationManager = std::make_shared<LocationManager>();
    _locationManager->setDesiredAccuracy(LocationManager::accuracyBest);
    _locationManager->setDistanceFilter(locationDistanceFilter);
    _locationManager->setDelegate(self<BCTabBarController>());
    _locationManager->startUpdatingLocation();
}

// Replaces the whole list and selects its first entry. Going from {A, B} with A selected to {B,
// C}: B and C are added as children, the selection is cleared because A is gone, A is removed from
// its parent, and B becomes selected. An empty list leaves nothing selected, since
// setSelectedIndex ignores index 0 then.
void BCTabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers)
{
    auto previous = std::exchange(_viewControllers, std::move(controllers));
    for (const auto& child : _viewControllers)
        addChildViewController(child);
    if (_selectedViewController
        && std::find(_viewControllers.begin(), _viewControllers.end(), _selectedViewController)
            == _viewControllers.end())
        _selectedViewController.reset();
    for (const auto& old : previous)
        if (std::find(_viewControllers.begin(), _viewControllers.end(), old) == _viewControllers.end())
            old->removeFromParentViewController();
    if (!_viewControllers.empty() && isViewLoaded())
        loadTabs();
    setSelectedIndex(0);
}

// Gives -1 when nothing is selected, and also when the selected stack is no longer in the list, as
// happens briefly in showMoreEntry.
int BCTabBarController::selectedIndex() const
{
    auto found = std::find(_viewControllers.begin(), _viewControllers.end(), _selectedViewController);
    return found == _viewControllers.end() ? -1 : static_cast<int>(found - _viewControllers.begin());
}

// An index outside the list is ignored, whereas selectOrReset throws on one.
void BCTabBarController::setSelectedIndex(int index)
{
    if (index >= 0 && index < static_cast<int>(_viewControllers.size()))
        setSelectedViewController(_viewControllers[static_cast<std::size_t>(index)]);
}

std::shared_ptr<CustomNavigationController> BCTabBarController::selectedNavigationController() const
{
    return std::dynamic_pointer_cast<CustomNavigationController>(_selectedViewController);
}

// Switches the content but leaves the bar's mark alone; didSelectTabAtIndex moves that afterwards.
// Null and the controller already selected change nothing.
void BCTabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller)
{
    if (!controller || controller == _selectedViewController)
        return;
    // Stored before any view moves, so code that asks for selectedIndex during the switch, such as
    // NavigationBarArtwork when a bar enters the window, gets the new tab.
    auto old = std::exchange(_selectedViewController, controller);
    if (!_tabBarView)
        return; // shown once the view is built
    // The child helper tells both stacks of the change, only while the shell is on screen.
    if (old)
        hideChildViewController(*old);
    showSelectedStack();
}

// Needs both a selected stack and a built _tabBarView; the two callers check this first. The
// child's view goes into the shell's view before setContentView, which then only has to push it
// behind the bar.
void BCTabBarController::showSelectedStack()
{
    showChildViewController(*_selectedViewController, *_tabBarView, _tabBarView->bounds());
    auto content = _selectedViewController->view();
    content->setAutoresizingMask(FlexibleSize);
    _tabBarView->setContentView(content);
}

void BCTabBarController::loadView()
{
    _tabBarView = kit::make<BCTabBarView>(Screen::main().applicationFrame());
    _tabBarView->setAutoresizingMask(FlexibleSize);
    _tabBarView->setBackgroundColor(Color::clearColor());
    Rect bounds = _tabBarView->bounds();
    // In bounds 460 high the bar starts at 460 - 49 = 411. The flexible top margin keeps it on the
    // bottom edge when the height changes.
    _tabBar = kit::make<BCTabBar>(Rect { 0, bounds.height() - BCTabBar::height, bounds.width(), BCTabBar::height });
    _tabBar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    _tabBar->setDelegate(self<BCTabBarController>());
    _tabBarView->setTabBar(_tabBar);
    setView(_tabBarView);
    // setViewControllers skips the tabs while no view is loaded, so they are made here, and a
    // stack selected earlier is shown right after.
    loadTabs();
    if (_selectedViewController)
        showSelectedStack();
    // The first refresh of the notification feed and the first carrier report; nobody waits.
    DataLoader::loader().getNotificationList({});
    DataLoader::loader().detectAndPostDeviceInfo({});
}

// Makes one tab per stack and then the More tab, so with the four areas More lands at index 4,
// which is moreIndex. The tabs are new objects, so the mark has to be set again, without
// animation.
void BCTabBarController::loadTabs()
{
    if (!_tabBar)
        return;
    std::vector<std::shared_ptr<BCTab>> tabs;
    for (const auto& stack : _viewControllers)
        tabs.push_back(kit::make<BCTab>(stack->iconImageName(), _tabHighlightImg, stack->title()));
    tabs.push_back(kit::make<BCTab>(moreIconName, _tabHighlightImg, moreTitle));
    _tabBar->setTabs(std::move(tabs));
    markSelectedTab(false);
}

// With no selection the index is -1, tabAtIndex finds nothing and the bar is left without a marked
// tab.
void BCTabBarController::markSelectedTab(bool animated)
{
    if (_tabBar)
        _tabBar->setSelectedTab(_tabBar->tabAtIndex(selectedIndex()), animated);
}

// Decides by the index and by whether a fifth stack exists. Each path that doesn't return early
// ends by marking the tab of the stack now selected.
void BCTabBarController::didSelectTabAtIndex(BCTabBar&, int index)
{
    int count = static_cast<int>(_viewControllers.size());
    if (index == moreIndex && count == areaCount) {
        // No More entry chosen yet: only the menu; the marked tab stays.
        showMoreView(true);
        return;
    }
    // A fifth stack exists here. If it is already selected, the touch toggles the menu and also
    // pops the stack to its root; coming from another area, it closes the menu and switches to
    // that stack.
    if (index == moreIndex) {
        if (_viewControllers[moreIndex] == _selectedViewController)
            showMoreView(!isMoreViewShown());
        else
            showMoreView(false);
        selectOrReset(moreIndex);
    } else if (index < moreIndex) {
        // Only possible with fewer than four stacks. With two, the More tab sits at index 2, so
        // that index has no stack and opens the menu, with the last tab marked.
        if (index >= count) {
            showMoreView(true);
            if (_tabBar)
                _tabBar->setSelectedTab(_tabBar->tabs().back(), false);
            return;
        }
        showMoreView(false);
        selectOrReset(index);
    }
    markSelectedTab(true);
}

// A second touch on the selected tab returns its stack to the root screen instead of switching.
void BCTabBarController::selectOrReset(int index)
{
    const auto& stack = _viewControllers.at(static_cast<std::size_t>(index));
    if (stack == _selectedViewController) {
        if (auto* navigation = dynamic_cast<NavigationController*>(stack.get()))
            navigation->popToRootViewControllerAnimated(true);
        return;
    }
    setSelectedViewController(stack);
}

// The menu is built at the first request to show it. Hiding it before that, or showing it before
// the shell's view exists, does nothing.
void BCTabBarController::showMoreView(bool show)
{
    if (!_moreView) {
        if (!show || !_tabBarView)
            return;
        Rect bounds = _tabBarView->bounds();
        // Ends where the bar begins, so the dimmed area doesn't reach under the tabs.
        _moreView = kit::make<MoreView>(Rect { 0, 0, bounds.width(), bounds.height() - BCTabBar::height });
        _moreView->setAutoresizingMask(FlexibleSize);
        // The shell owns the menu and the menu keeps this handler; a strong handle in it would be
        // a cycle that keeps both alive.
        std::weak_ptr<BCTabBarController> weak = self<BCTabBarController>();
        _moreView->addTarget([weak](View&) {
            if (auto shell = weak.lock())
                shell->onMoreViewTapped();
        });
        _moreView->apnButton()->addAction(weakAction(&BCTabBarController::onAPN), ControlEventTouchUpInside);
        _moreView->aboutButton()->addAction(weakAction(&BCTabBarController::onAbout), ControlEventTouchUpInside);
        _moreView->settingButton()->addAction(weakAction(&BCTabBarController::onSetting), ControlEventTouchUpInside);
        // Above the content and below the bar. Content views are placed at the back, so a later
        // switch of stack doesn't cover the menu.
        _tabBarView->insertSubviewBelow(_moreView, _tabBar.get());
    }
    _moreView->setHidden(!show);
}

// A tap on the dimmed area acts as a second touch on the selected tab. With area 1 selected, the
// menu closes and stack 1 pops to its root.
void BCTabBarController::onMoreViewTapped()
{
    if (_tabBar)
        didSelectTabAtIndex(*_tabBar, selectedIndex());
}

// Each choice builds a new stack, so an entry opens at its root screen with nothing left from an
// earlier visit.
void BCTabBarController::onAbout()
{
    showMoreEntry(stackAround<AboutController>("关于"));
}

void BCTabBarController::onSetting()
{
    showMoreEntry(stackAround<SettingController>("设置"));
}

// Besides showing its stack, this entry registers the root screen as the stack's
// firstViewController, which is held weakly.
void BCTabBarController::onAPN()
{
    auto stack = stackAround<RootViewController>("Dravix");
    stack->setFirstViewController(stack->viewControllers().front());
    showMoreEntry(stack);
}

// The first entry chosen grows the list from four to five; later ones replace index 4. The new
// stack is in the list before didSelectTabAtIndex runs, so the count is no longer areaCount:
// instead of opening the menu, the call closes it, switches to the new stack and marks the More
// tab.
void BCTabBarController::showMoreEntry(std::shared_ptr<CustomNavigationController> stack)
{
    // The old fifth stack lives until the switch to the new one is done.
    std::shared_ptr<ViewController> previous;
    addChildViewController(stack);
    if (static_cast<int>(_viewControllers.size()) == areaCount)
        _viewControllers.push_back(stack);
    else
        previous = std::exchange(_viewControllers[moreIndex], stack);
    if (_tabBar)
        didSelectTabAtIndex(*_tabBar, moreIndex);
    // Removed last, because the switch above still hides the old stack as a child of the shell.
    if (previous)
        previous->removeFromParentViewController();
}

void BCTabBarController::setTabBarHidden(bool hidden, bool)
{
    // Hiding always fades, showing is always immediate: there is nothing to animate.
    if (_tabBarView)
        _tabBarView->setHiddenTabbar(hidden);
}

// The base passes each appearance call on to the shown (selected) stack.
void BCTabBarController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    _visible = true;
    showIntroductionUnlessDone();
}

void BCTabBarController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    _visible = false;
}

// Added to the window and not to the shell's view, so it covers the bar as well. Without a window
// there is nothing to cover and the call does nothing.
void BCTabBarController::showIntroductionUnlessDone()
{
    if (introductionDone())
        return;
    Window* window = isViewLoaded() ? view()->window() : nullptr;
    if (!window)
        return;
    auto wizard = WizardView::make({ { 0, 0 }, window->bounds().size });
    wizard->setAutoresizingMask(FlexibleSize);
    window->addSubview(wizard);
}

// The selected stack decides; the base's rule applies only when none is selected.
bool BCTabBarController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    return _selectedViewController ? _selectedViewController->shouldAutorotateToInterfaceOrientation(orientation)
                                   : ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

void BCTabBarController::didReceiveMemoryWarning()
{
    // Not the base's rule (every child): the stack on screen keeps what it holds.
    auto stacks = _viewControllers;
    // Runs over a copy, so a stack that changes the shell's list while it frees memory can't
    // invalidate the loop.
    for (const auto& stack : stacks)
        if (stack != _selectedViewController)
            stack->didReceiveMemoryWarning();
}

// The coordinates aren't used: a new position is only the signal to send the carrier report again.
void BCTabBarController::didUpdateToLocation(LocationManager&, const Location&, const std::optional<Location>&)
{
    DataLoader::loader().detectAndPostDeviceInfo({});
}

} // namespace veltrane
