/*
 * Records the life of view controllers as lines in a shared log and compares the exact order of
 * loading, appearing, disappearing and destruction. A test puts a controller on screen as a
 * window's root, clears the log, then pushes, pops, presents or switches children and reads what
 * was added. Animated changes deliver their "will" calls at once and their "did" calls when
 * simulated time reaches the end of the transition. Weak pointers show when a controller is really
 * released. Because whole logs are compared, an extra, missing or reordered call fails a test.
 */
#include "KitTestSupport.h"

#include "Kit/Button.h"
#include "Kit/NavigationController.h"
#include "Kit/ViewController.h"
#include "Kit/ViewQuery.h"

#include <string>
#include <vector>

using namespace veltrane;
using namespace veltrane::kit;

namespace {

using Log = std::vector<std::string>;

// Appends a line for each lifecycle call. The appearance overrides call the base class first and
// log afterwards; the base passes the call on to shown children, so a child's line comes before
// its parent's. Logging first would turn around every expected order in the child tests.
class LoggingController : public ViewController {
public:
    // The log is kept by reference and the destructor still writes to it, so it has to outlive the
    // controller.
    LoggingController(Log& log, std::string name)
        : _log(log)
        , _name(std::move(name))
    {
    }
    ~LoggingController() override { _log.push_back(_name + " destroyed"); }
    void loadView() override
    {
        // Logged before the base builds the view, so this line precedes anything that loading sets
        // off.
        _log.push_back(_name + " loadView");
        ViewController::loadView();
    }
    void viewDidLoad() override { _log.push_back(_name + " viewDidLoad"); }
    void viewWillAppear(bool a) override
    {
        ViewController::viewWillAppear(a);
        _log.push_back(_name + " willAppear");
    }
    void viewDidAppear(bool a) override
    {
        ViewController::viewDidAppear(a);
        _log.push_back(_name + " didAppear");
    }
    void viewWillDisappear(bool a) override
    {
        ViewController::viewWillDisappear(a);
        _log.push_back(_name + " willDisappear");
    }
    void viewDidDisappear(bool a) override
    {
        ViewController::viewDidDisappear(a);
        _log.push_back(_name + " didDisappear");
    }

private:
    Log& _log;
    std::string _name;
};

// Writes into the same log as the controllers, which fixes the order of delegate calls relative to
// appearance calls. It names a controller by its title, so a controller needs one to be
// recognised.
class LoggingNavDelegate : public NavigationControllerDelegate {
public:
    explicit LoggingNavDelegate(Log& log)
        : _log(log)
    {
    }
    void willShowViewController(NavigationController&, ViewController& c, bool) override
    {
        _log.push_back("delegate willShow " + c.title());
    }
    void didShowViewController(NavigationController&, ViewController& c, bool) override
    {
        _log.push_back("delegate didShow " + c.title());
    }

private:
    Log& _log;
};

class ControllerTest : public testsupport::KitTest {
protected:
    // The name serves both as log prefix and as title, so bar titles and delegate lines can be
    // checked against it. Inside these tests this member hides the kit's make<T>, hence the
    // std::make_shared calls for other types.
    std::shared_ptr<LoggingController> make(const std::string& name)
    {
        auto c = std::make_shared<LoggingController>(_log, name);
        c->setTitle(name);
        return c;
    }
    // A navigation stack on screen as the window's root.
    std::shared_ptr<NavigationController> showStack(std::shared_ptr<ViewController> root)
    {
        auto nav = std::make_shared<NavigationController>(std::move(root));
        _window->setRootViewController(nav);
        // The fixture's window is already visible, so setting its root loads the controller and
        // makes it appear. Those lines are dropped here, and a test sees just what it causes
        // itself.
        _log.clear();
        return nav;
    }
    Log _log;
};

// Creating a controller loads nothing; the first view() does, and the second returns the same view
// without another load. The view also knows its controller.
TEST_F(ControllerTest, TheViewLoadsOnceOnFirstUse)
{
    auto c = make("A");
    EXPECT_FALSE(c->isViewLoaded());
    auto v1 = c->view();
    auto v2 = c->view();
    EXPECT_EQ(v1, v2);
    EXPECT_EQ(_log, (Log { "A loadView", "A viewDidLoad" }));
    EXPECT_EQ(v1->viewController(), c.get());
}

// Uses a window of its own because the fixture's is already visible. Setting the root loads the
// view, but the appearance calls wait until the window is shown.
TEST_F(ControllerTest, ARootControllerAppearsWithTheWindow)
{
    auto window = std::make_shared<Window>(Rect { 0, 0, 320, 480 });
    window->setRootViewController(make("Root"));
    EXPECT_EQ(_log, (Log { "Root loadView", "Root viewDidLoad" }));
    window->makeKeyAndVisible();
    EXPECT_EQ(_log, (Log { "Root loadView", "Root viewDidLoad", "Root willAppear", "Root didAppear" }));
}

// The new view is loaded before the old controller hears that it will disappear, and the delegate
// hears last in both halves. The two advances stop 0.01 s before and 0.01 s after the end of the
// transition, which pins the "did" calls to that end. The back button takes its title from the
// controller underneath.
TEST_F(ControllerTest, AnAnimatedPushDeliversDidAppearWhenTheTransitionEnds)
{
    auto nav = showStack(make("A"));
    auto delegate = std::make_shared<LoggingNavDelegate>(_log);
    nav->setDelegate(delegate);
    nav->pushViewController(make("B"), true);
    EXPECT_EQ(_log, (Log { "B loadView", "B viewDidLoad", "A willDisappear", "B willAppear", "delegate willShow B" }));
    _log.clear();
    sim().advance(NavigationController::transitionDuration - 0.01);
    EXPECT_TRUE(_log.empty());
    sim().advance(0.02);
    EXPECT_EQ(_log, (Log { "A didDisappear", "B didAppear", "delegate didShow B" }));
    EXPECT_EQ(nav->topViewController()->title(), "B");
    EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "B");
    ASSERT_TRUE(nav->navigationBar()->backButton());
    EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), "A");
}

TEST_F(ControllerTest, APoppedControllerIsDestroyedOnceItsTransitionEnds)
{
    auto nav = showStack(make("A"));
    nav->pushViewController(make("B"), false);
    // A weak pointer, because a strong one would keep B alive and hide whether the stack lets go
    // of it.
    std::weak_ptr<ViewController> b = nav->topViewController();
    _log.clear();
    nav->popViewControllerAnimated(true);
    EXPECT_EQ(_log, (Log { "B willDisappear", "A willAppear" }));
    EXPECT_FALSE(b.expired()); // still sliding out
    sim().advance(NavigationController::transitionDuration);
    EXPECT_TRUE(b.expired());
    // B is destroyed only after both "did" calls, so it can still receive its own.
    EXPECT_EQ(_log, (Log { "B willDisappear", "A willAppear", "B didDisappear", "A didAppear", "B destroyed" }));
}

TEST_F(ControllerTest, PopToRootReleasesEveryControllerAbove)
{
    auto nav = showStack(make("A"));
    nav->pushViewController(make("B"), false);
    nav->pushViewController(make("C"), false);
    std::weak_ptr<ViewController> b = nav->viewControllers()[1];
    std::weak_ptr<ViewController> c = nav->viewControllers()[2];
    _log.clear();
    nav->popToRootViewControllerAnimated(false);
    EXPECT_TRUE(b.expired());
    EXPECT_TRUE(c.expired());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // B never appeared on the way down: only the top and the new top hear about it.
    ASSERT_GE(_log.size(), 4u);
    // Only the first four lines are compared. The destruction of B and C follows, and its order is
    // left open.
    EXPECT_EQ(Log(_log.begin(), _log.begin() + 4),
        (Log { "C willDisappear", "A willAppear", "C didDisappear", "A didAppear" }));
}

// No pop takes place here: replacing the list is enough to release A, which the stack alone still
// owned.
TEST_F(ControllerTest, ReplacingTheStackReleasesTheControllersLeftOut)
{
    auto nav = showStack(make("A"));
    std::weak_ptr<ViewController> a = nav->topViewController();
    nav->setViewControllers({ make("B") });
    EXPECT_TRUE(a.expired());
    EXPECT_EQ(nav->topViewController()->title(), "B");
}

// The pop goes through a real tap on the bar's button rather than a call on the controller.
// Advancing by zero first gives the run loop a turn after the push.
TEST_F(ControllerTest, TheBackButtonPopsTheStack)
{
    auto nav = showStack(make("A"));
    nav->pushViewController(make("B"), false);
    sim().advance(0);
    sim().tap(*nav->navigationBar()->backButton());
    sim().advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// The item is set before the push, so the bar never has to show a back button for B. The content
// starts below the bar while it is visible; once it is hidden, the content moves to y 0 and takes
// the full height.
TEST_F(ControllerTest, ALeftItemReplacesTheBackButtonAndHidingTheBarGivesTheContentTheWholeView)
{
    auto nav = showStack(make("A"));
    auto b = make("B");
    bool tapped = false;
    auto item = BarButtonItem::withTitle("Back", BarButtonItemStyle::Bordered);
    item->setAction([&] { tapped = true; });
    b->navigationItem().setLeftBarButtonItem(item);
    nav->pushViewController(b, false);
    EXPECT_EQ(nav->navigationBar()->backButton(), nullptr);
    ASSERT_TRUE(nav->navigationBar()->leftView());
    sim().advance(0);
    sim().tap(*nav->navigationBar()->leftView());
    EXPECT_TRUE(tapped);
    EXPECT_EQ(b->view()->frame().y(), NavigationBar::height);
    nav->setNavigationBarHidden(true);
    EXPECT_EQ(b->view()->frame().y(), 0);
    EXPECT_EQ(b->view()->frame().height(), nav->view()->frame().height());
}

// The content's model frame jumps to its final place at once, and only presentation frames move.
// Halfway through, the bar lies between 0 and -height and is not yet hidden; the hidden flag
// follows when the slide ends. Showing works the other way round: the flag is cleared first, or
// the slide in would not be seen.
TEST_F(ControllerTest, AnAnimatedBarHideSlidesTheBarAwayWhileTheContentGrows)
{
    auto top = make("A");
    auto nav = showStack(top);
    auto bar = nav->navigationBar();
    nav->setNavigationBarHidden(true, true);
    EXPECT_EQ(top->view()->frame().y(), 0); // the model at once
    sim().advance(NavigationController::barTransitionDuration / 2);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_LT(bar->presentationFrame().y(), 0);
    EXPECT_GT(bar->presentationFrame().y(), -NavigationBar::height);
    EXPECT_GT(top->view()->presentationFrame().y(), 0);
    // Together with the half before it, this makes one and a half durations, safely past the end.
    sim().advance(NavigationController::barTransitionDuration);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->frame().y(), 0); // parked, for the next show
    // Back in from the top.
    nav->setNavigationBarHidden(false, true);
    EXPECT_FALSE(bar->isHidden());
    sim().advance(NavigationController::barTransitionDuration / 2);
    EXPECT_LT(bar->presentationFrame().y(), 0);
    sim().advance(NavigationController::barTransitionDuration);
    EXPECT_EQ(bar->presentationFrame().y(), 0);
    EXPECT_EQ(top->view()->frame().y(), NavigationBar::height);
}

// A bar item passes its changes on to the bar that shows it. The right view is fetched again after
// each change, so the test does not depend on the bar keeping the same button.
TEST_F(ControllerTest, ARetitledOrDisabledBarItemShowsAtOnce)
{
    auto top = make("A");
    auto item = BarButtonItem::withTitle("删除", BarButtonItemStyle::Bordered);
    top->navigationItem().setRightBarButtonItem(item);
    auto nav = showStack(top);
    auto bar = nav->navigationBar();
    ASSERT_TRUE(ViewQuery::findWithText(*bar, "删除"));
    item->setTitle("完成");
    EXPECT_FALSE(ViewQuery::findWithText(*bar, "删除"));
    auto shown = std::dynamic_pointer_cast<Button>(bar->rightView());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->currentTitle(), "完成");
    item->setEnabled(false);
    shown = std::dynamic_pointer_cast<Button>(bar->rightView());
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->isEnabled());
    // An item the bar no longer shows changes nothing there.
    top->navigationItem().setRightBarButtonItem(nullptr);
    // The item has been taken off the bar by now; a late title change must not bring a button
    // back.
    item->setTitle("编辑");
    EXPECT_EQ(bar->rightView(), nullptr);
}

TEST_F(ControllerTest, ModalPresentationCoversTheWindowAndDismissalReleasesTheModal)
{
    auto root = make("Root");
    _window->setRootViewController(root);
    _log.clear();
    auto modal = make("Modal");
    std::weak_ptr<ViewController> weakModal = modal;
    root->presentModalViewController(modal, true);
    // From here on the presentation alone keeps the modal alive, so the weak pointer can show when
    // it is released.
    modal.reset();
    EXPECT_EQ(_log, (Log { "Modal loadView", "Modal viewDidLoad", "Root willDisappear", "Modal willAppear" }));
    sim().advance(ViewController::modalTransitionDuration);
    EXPECT_EQ(weakModal.lock()->view()->superview(), _window.get());
    _log.clear();
    // The modal dismisses itself. The temporary from lock() keeps it alive until the statement
    // ends, so it can finish the call that releases it, and its destruction is logged last.
    weakModal.lock()->dismissModalViewControllerAnimated(false);
    EXPECT_TRUE(weakModal.expired());
    EXPECT_EQ(_log,
        (Log { "Modal willDisappear", "Root willAppear", "Modal didDisappear", "Root didAppear", "Modal destroyed" }));
}

// The warning travels from the application to the window's root and on through the stack. The
// covered controller is counted as well as the one on top, each exactly once.
TEST_F(ControllerTest, AMemoryWarningReachesEveryControllerOfTheRootStack)
{
    struct Warned : ViewController {
        int warnings = 0;
        void didReceiveMemoryWarning() override { ++warnings; }
    };
    auto root = std::make_shared<Warned>();
    auto top = std::make_shared<Warned>();
    auto nav = showStack(root);
    nav->pushViewController(top, false);
    Application::shared().driveMemoryWarning();
    EXPECT_EQ(root->warnings, 1);
    EXPECT_EQ(top->warnings, 1);
}

// A container screen (a tab shell, a segmented screen) on screen as the window's root, with two
// children of which the first is shown.
class ChildControllerTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        parent = make("P");
        first = make("A");
        second = make("B");
        parent->addChildViewController(first);
        parent->addChildViewController(second);
        // The child is shown before the parent is on screen, so it has no appearance calls yet;
        // they come when the parent becomes the root below.
        parent->showChildViewController(*first, *parent->view());
        _window->setRootViewController(parent);
        _log.clear();
    }
    std::shared_ptr<LoggingController> parent, first, second;
};

TEST_F(ChildControllerTest, AShownChildAppearsWithItsParentAndSwitchingChildrenHandsOver)
{
    auto window = std::make_shared<Window>(Rect { 0, 0, 320, 480 });
    // Takes the parent off the fixture's window, so that it can appear afresh in the new one. The
    // lines this causes are cleared.
    _window->setRootViewController(nullptr);
    _log.clear();
    window->setRootViewController(parent);
    window->makeKeyAndVisible();
    // No load lines, since the setup has loaded both views. A comes before P because the parent
    // logs after passing the call on.
    EXPECT_EQ(_log, (Log { "A willAppear", "P willAppear", "A didAppear", "P didAppear" }));
    EXPECT_EQ(first->view()->superview(), parent->view().get());
    EXPECT_EQ(first->view()->frame(), parent->view()->bounds());
    EXPECT_FALSE(second->isViewLoaded());

    _log.clear();
    // The parent is on screen, so hiding and showing deliver "will" and "did" directly, without
    // waiting for a transition. A shown child fills the parent's bounds unless a rectangle is
    // given. A hidden child leaves the view tree but keeps its parent.
    parent->hideChildViewController(*first);
    parent->showChildViewController(*second, *parent->view(), Rect { 0, 44, 320, 300 });
    EXPECT_EQ(_log,
        (Log { "A willDisappear", "A didDisappear", "B loadView", "B viewDidLoad", "B willAppear", "B didAppear" }));
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(second->view()->frame(), (Rect { 0, 44, 320, 300 }));
    EXPECT_TRUE(parent->isChildViewControllerShown(*second));
    EXPECT_FALSE(parent->isChildViewControllerShown(*first));
    EXPECT_EQ(first->parentViewController(), parent.get());
}

TEST_F(ChildControllerTest, ChildrenGetEachAppearanceCallOnceHoweverOftenTheParentDoes)
{
    // Containers and modal dismissals may repeat a parent's calls; a child sees one per change.
    parent->viewWillAppear(false);
    parent->viewDidAppear(false);
    parent->viewWillDisappear(false);
    parent->viewWillDisappear(false);
    parent->viewDidDisappear(false);
    parent->viewDidDisappear(false);
    parent->viewDidAppear(false); // a "did" without its "will": the child gets both
    EXPECT_EQ(_log,
        (Log { "P willAppear", "P didAppear", "A willDisappear", "P willDisappear", "P willDisappear", "A didDisappear",
            "P didDisappear", "P didDisappear", "A willAppear", "A didAppear", "P didAppear" }));
    // Showing an already shown child or hiding a hidden one does nothing.
    _log.clear();
    parent->showChildViewController(*first, *parent->view());
    parent->hideChildViewController(*second);
    EXPECT_TRUE(_log.empty());
}

TEST_F(ChildControllerTest, ChildrenFollowTheirParentUnderAPushAndAPop)
{
    // Moves the parent from being the window's root to being the root of a stack; the lines from
    // that move are cleared by showStack.
    auto nav = showStack(parent);
    nav->pushViewController(make("C"), false);
    EXPECT_EQ(_log,
        (Log { "C loadView", "C viewDidLoad", "A willDisappear", "P willDisappear", "C willAppear", "A didDisappear",
            "P didDisappear", "C didAppear" }));
    _log.clear();
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(_log,
        (Log { "C willDisappear", "A willAppear", "P willAppear", "C didDisappear", "A didAppear", "P didAppear",
            "C destroyed" }));
    // A child reaches the stack through its parent.
    EXPECT_EQ(first->navigationController(), nav.get());
}

// The child is shown between the parent's "will" and "did", after the parent has already passed on
// its "will". It must still get both calls, each once, and its "did" must come before the
// parent's.
TEST_F(ChildControllerTest, AChildShownWhileItsParentIsAppearingAppearsWithTheParent)
{
    _window->setRootViewController(nullptr);
    parent->hideChildViewController(*first);
    _log.clear();
    parent->viewWillAppear(false);
    parent->showChildViewController(*second, *parent->view());
    parent->viewDidAppear(false);
    EXPECT_EQ(
        _log, (Log { "P willAppear", "B loadView", "B viewDidLoad", "B willAppear", "B didAppear", "P didAppear" }));
}

TEST_F(ChildControllerTest, RemovingAChildMakesItDisappearAndReleasesIt)
{
    std::weak_ptr<LoggingController> weakFirst = first;
    // Holding the view separately keeps it alive after its controller has gone, so its missing
    // superview can still be checked.
    auto firstView = first->view();
    first.reset();
    // The parent was the last owner. The temporary from lock() carries the child through its own
    // removal, and "A destroyed" is logged when the statement ends.
    weakFirst.lock()->removeFromParentViewController();
    EXPECT_EQ(_log, (Log { "A willDisappear", "A didDisappear", "A destroyed" }));
    EXPECT_EQ(firstView->superview(), nullptr);
    EXPECT_EQ(parent->childViewControllers(), (std::vector<std::shared_ptr<ViewController>> { second }));

    // A child moved to another parent leaves the first; a parent that dies lets its children go.
    auto other = make("Q");
    other->addChildViewController(second);
    EXPECT_TRUE(parent->childViewControllers().empty());
    // The fixture still owns the second child, so it outlives its parent. Its parent link must
    // then read null rather than point at the destroyed controller.
    other.reset();
    EXPECT_EQ(second->parentViewController(), nullptr);
}

TEST_F(ChildControllerTest, AMemoryWarningReachesShownAndHiddenChildren)
{
    struct Warned : ViewController {
        int warnings = 0;
        void didReceiveMemoryWarning() override
        {
            // The base call is what passes the warning on to the children; without it only the
            // container would be counted.
            ViewController::didReceiveMemoryWarning();
            ++warnings;
        }
    };
    auto container = std::make_shared<Warned>();
    auto shown = std::make_shared<Warned>();
    auto hidden = std::make_shared<Warned>();
    // This child is shown without being added first, and it still has to be reached like the added
    // one.
    container->showChildViewController(*shown, *container->view());
    container->addChildViewController(hidden);
    auto nav = showStack(container);
    Application::shared().driveMemoryWarning();
    EXPECT_EQ(container->warnings, 1);
    EXPECT_EQ(shown->warnings, 1);
    EXPECT_EQ(hidden->warnings, 1);
}

// Asks a controller that does not override the question, so this is the base class's default
// answer.
TEST_F(ControllerTest, ScreensArePortraitOnly)
{
    auto c = make("A");
    EXPECT_TRUE(c->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
    EXPECT_FALSE(c->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
}

} // namespace
