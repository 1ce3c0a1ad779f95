// The tab shell through real taps: the selection rules, the More menu and its entries, the bar
// following pushed screens, and which stacks hear memory warnings.
#include "ShellTestFixture.h"

#include "Notifications/Screens/MessageView.h"
#include "Notifications/Screens/NotificationListController.h"
#include "ScreenBase/BaseController.h"
#include "Shell/AboutController.h"
#include "Shell/SettingController.h"

using namespace veltrane;
using namespace veltrane::testsupport;

namespace {

// A screen that counts what it hears.
class SpyScreen : public kit::ViewController {
public:
    // Passes the warning on to the base class first, so the screen still behaves as an ordinary
    // controller would.
    void didReceiveMemoryWarning() override
    {
        kit::ViewController::didReceiveMemoryWarning();
        ++warnings;
    }
    int warnings = 0;
};

class TabShellTest : public ShellTest {
protected:
    // The join has to be stored before launch(). Otherwise the activation screen would lie on the
    // News stack and upset the stack sizes checked below.
    void SetUp() override
    {
        ShellTest::SetUp();
        storeJoinedHandset();
        launch();
    }
    // More is tapped only when the menu is closed, because with a fifth stack selected that tap
    // would close an open menu. The x of 250 lies within the buttons, which reach from 196 to 310.
    void chooseMoreEntry(double y)
    {
        if (!shell().isMoreViewShown())
            tapTab(BCTabBarController::moreIndex);
        ASSERT_TRUE(shell().isMoreViewShown());
        sim().tap({ 250, y });
        sim().settle();
    }
    // Window heights of the three entries of the menu (shell view at y 20, menu 411 high).
    static constexpr double dravixY = 20 + 301 + 17;
    // Top of the shell view, top of the button, half its height of 34: the middle of the entry,
    // here 372.
    static constexpr double aboutY = 20 + 335 + 17;
    // The last button is 42 high, so its half is 21 and the middle lies at 410.
    static constexpr double settingsY = 20 + 369 + 21;

    // Works on a stack that is not selected as well, which the memory warning test relies on.
    // settle() lets the animated push finish before the caller goes on.
    std::shared_ptr<kit::ViewController> pushOn(int index)
    {
        auto pushed = std::make_shared<SpyScreen>();
        stack(index).pushViewController(pushed, true);
        sim().settle();
        return pushed;
    }
};

TEST_F(TabShellTest, MoreBeforeAnyEntryOnlyShowsTheMenuEveryTime)
{
    ASSERT_EQ(shell().viewControllers().size(), 4u);
    // The second tap shows that More does not act as a toggle while an area stack is selected; the
    // menu stays open.
    for (int tap = 1; tap <= 2; ++tap) {
        SCOPED_TRACE(tap);
        tapTab(BCTabBarController::moreIndex);
        EXPECT_TRUE(shell().isMoreViewShown());
        EXPECT_EQ(shell().selectedIndex(), 0);
        EXPECT_EQ(markedTab(), 0); // News stays marked
    }
}

TEST_F(TabShellTest, EachMoreEntryBecomesTheFifthStackUnderTheMarkedMoreTab)
{
    struct Entry {
        double y;
        const char* title;
        bool hasFirstViewController;
    };
    for (const Entry& entry :
        { Entry { dravixY, "Dravix", true }, Entry { aboutY, "关于", false }, Entry { settingsY, "设置", false } }) {
        SCOPED_TRACE(entry.title);
        chooseMoreEntry(entry.y);
        // From the second round on a fifth stack already exists, so the number staying at five
        // means it was replaced and not added to.
        ASSERT_EQ(shell().viewControllers().size(), 5u);
        EXPECT_EQ(shell().selectedIndex(), 4);
        EXPECT_EQ(markedTab(), 4);
        EXPECT_FALSE(shell().isMoreViewShown());
        auto& fifth = dynamic_cast<CustomNavigationController&>(stack(4));
        EXPECT_EQ(fifth.topViewController()->title(), entry.title);
        EXPECT_EQ(fifth.title(), entry.title);
        EXPECT_EQ(fifth.firstViewController() != nullptr, entry.hasFirstViewController);
        EXPECT_TRUE(fifth.topViewController()->isVisible());
    }
}

TEST_F(TabShellTest, MoreOnTheFifthStackTogglesTheMenuAndResetsTheStack)
{
    chooseMoreEntry(aboutY);
    tapTab(BCTabBarController::moreIndex);
    EXPECT_TRUE(shell().isMoreViewShown());
    // Pushed while the menu is open, so that the next tap has two things to do: close the menu and
    // take the stack back to its root.
    pushOn(4);
    ASSERT_EQ(stack(4).viewControllers().size(), 2u);
    tapTab(BCTabBarController::moreIndex);
    EXPECT_FALSE(shell().isMoreViewShown());
    EXPECT_EQ(stack(4).viewControllers().size(), 1u);
    EXPECT_EQ(markedTab(), 4);
}

TEST_F(TabShellTest, SettingsReplacesAboutAndTheOldStackIsReleased)
{
    chooseMoreEntry(aboutY);
    // A weak pointer does not keep the stack alive, so expired() at the end shows that nothing
    // else held on to it either.
    std::weak_ptr<kit::ViewController> about = shell().viewControllers().at(4);
    chooseMoreEntry(settingsY);
    ASSERT_EQ(shell().viewControllers().size(), 5u);
    EXPECT_NE(dynamic_cast<SettingController*>(stack(4).topViewController().get()), nullptr);
    EXPECT_EQ(markedTab(), 4);
    EXPECT_TRUE(about.expired());
}

TEST_F(TabShellTest, AnAreaTabSelectsItsStackOrResetsItWhenAlreadySelected)
{
    pushOn(0);
    tapTab(2);
    EXPECT_EQ(shell().selectedIndex(), 2);
    EXPECT_EQ(markedTab(), 2);
    EXPECT_EQ(stack(0).viewControllers().size(), 2u); // another tab leaves the stack alone
    tapTab(0);
    EXPECT_EQ(stack(0).viewControllers().size(), 2u);
    // The same tap as before, but now the tab is already selected, and that is what resets the
    // stack.
    tapTab(0);
    EXPECT_EQ(stack(0).viewControllers().size(), 1u); // News again: back to its root
    EXPECT_TRUE(stack(0).topViewController()->isVisible());
}

TEST_F(TabShellTest, TheDimmedAreaAndAnAreaTabCloseTheMenu)
{
    // Pushed before the tab is chosen: the first tap on tab 1 selects it and leaves both screens
    // in place, so the reset seen later comes from the dimmed area.
    pushOn(1);
    tapTab(1);
    tapTab(BCTabBarController::moreIndex);
    ASSERT_TRUE(shell().isMoreViewShown());
    // The x of 100 is left of the menu buttons, which start at 196.
    sim().tap({ 100, 200 }); // the dimmed area fires on touch-down
    sim().settle();
    EXPECT_FALSE(shell().isMoreViewShown());
    EXPECT_EQ(shell().selectedIndex(), 1);
    EXPECT_EQ(stack(1).viewControllers().size(), 1u); // as if its tab was tapped again

    tapTab(BCTabBarController::moreIndex);
    tapTab(3);
    EXPECT_FALSE(shell().isMoreViewShown());
    EXPECT_EQ(shell().selectedIndex(), 3);
}

TEST_F(TabShellTest, OnlyTheSelectedStackIsOnScreen)
{
    // The order starts away from tab 0, which is selected after the launch, so each tap is a real
    // change of tab.
    for (int index : { 1, 3, 0 }) {
        tapTab(index);
        for (int other = 0; other < 4; ++other) {
            SCOPED_TRACE(std::to_string(index) + " " + std::to_string(other));
            EXPECT_EQ(stack(other).topViewController()->isVisible(), other == index);
            // A stack without a loaded view counts as off screen; the check stands first, so such
            // a stack is not asked for its window.
            EXPECT_EQ(stack(other).isViewLoaded() && stack(other).view()->window() != nullptr, other == index);
        }
    }
}

TEST_F(TabShellTest, AScreenThatHidesTheBarFadesItOutAndBackIsImmediate)
{
    auto detail = std::make_shared<SpyScreen>();
    // Set before the push, since the bar starts to fade with it.
    detail->setHidesBottomBarWhenPushed(true);
    stack(0).pushViewController(detail, true);
    auto bar = shell().tabBar();
    EXPECT_EQ(bar->alpha(), 0); // the model value at once
    // alpha() holds the target, presentationAlpha() the value being drawn. At 0.2 s the fade is
    // under way, and at 0.41 s in total it must be over.
    sim().advance(0.2);
    EXPECT_GT(bar->presentationAlpha(), 0.05);
    EXPECT_LT(bar->presentationAlpha(), 0.95);
    sim().advance(0.21);
    EXPECT_DOUBLE_EQ(bar->presentationAlpha(), 0);
    EXPECT_TRUE(shell().tabBarView()->hiddenTabbar());

    stack(0).popViewControllerAnimated(true);
    // Read before time moves on, so even a short fade back would be caught.
    EXPECT_DOUBLE_EQ(bar->presentationAlpha(), 1); // no fade back
    EXPECT_FALSE(shell().tabBarView()->hiddenTabbar());
    sim().settle();
    EXPECT_DOUBLE_EQ(bar->alpha(), 1);
}

TEST_F(TabShellTest, MemoryWarningsReachEveryStackButTheSelectedOne)
{
    std::vector<std::shared_ptr<SpyScreen>> spies;
    for (int index = 0; index < 4; ++index)
        spies.push_back(std::static_pointer_cast<SpyScreen>(pushOn(index)));
    // Tab 2 was not selected, so this tap leaves its spy on the stack. A tap on the selected tab 0
    // would have popped the one there.
    tapTab(2);
    kit::Application::shared().driveMemoryWarning();
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(spies[static_cast<std::size_t>(index)]->warnings, index == 2 ? 0 : 1) << index;
}

TEST_F(TabShellTest, TheBarAndTheMenuLieWhereTheyShould)
{
    tapTab(BCTabBarController::moreIndex);
    auto bars = nodesOfClass("BCTabBar");
    ASSERT_EQ(bars.size(), 1u);
    // The bar ends at 431 + 49 = 480 and its five tabs of 64 fill the width of 320. The menu, from
    // 20 to 431, stops exactly where the bar begins.
    EXPECT_EQ(frameOf(bars[0], "windowFrame"), (kit::Rect { 0, 431, 320, 49 }));
    auto tabs = nodesOfClass("BCTab");
    ASSERT_EQ(tabs.size(), 5u);
    for (std::size_t index = 0; index < tabs.size(); ++index)
        EXPECT_EQ(frameOf(tabs[index]), (kit::Rect { 64.0 * static_cast<double>(index), 0, 64, 49 })) << index;

    auto menus = nodesOfClass("MoreView");
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(frameOf(menus[0], "windowFrame"), (kit::Rect { 0, 20, 320, 411 }));
    std::vector<nlohmann::json> buttons;
    for (const auto& child : menus[0]["subviews"])
        if (child["class"] == "Button")
            buttons.push_back(child);
    ASSERT_EQ(buttons.size(), 3u);
    // The buttons follow one another without a gap: 301 + 34 = 335, 335 + 34 = 369, and 369 + 42 =
    // 411, the bottom edge of the menu.
    const kit::Rect expected[] = { { 196, 301, 114, 34 }, { 196, 335, 114, 34 }, { 196, 369, 114, 42 } };
    const char* labels[] = { "Dravix", "关于", "设置" };
    const char* icons[] = { "Icon-Small.png", "About.png", "Setting.png" };
    for (std::size_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(labels[index]);
        EXPECT_EQ(frameOf(buttons[index]), expected[index]);
        int separators = 0, iconsSeen = 0, labelsSeen = 0;
        for (const auto& part : buttons[index]["subviews"]) {
            kit::Rect frame = frameOf(part);
            std::string image = part.value("image", "");
            // rfind from position 0 matches at the very start or not at all, so this asks whether
            // the name begins with AboutLine.
            if (image.rfind("AboutLine", 0) == 0) {
                ++separators;
                EXPECT_EQ(frame, (kit::Rect { 0, 0, 114, 1 }));
            } else if (image == icons[index]) {
                ++iconsSeen;
                // The centre stays at 17 in the higher last button too, so its extra 8 points lie
                // below the icon and the label.
                EXPECT_EQ(frame.center(), (kit::Point { 30, 17 }));
            } else if (part.value("text", "") == labels[index]) {
                ++labelsSeen;
                EXPECT_EQ(frame.center(), (kit::Point { 65, 17 }));
            }
        }
        // A line separates a button from the one above it, so the first has none.
        EXPECT_EQ(separators, index == 0 ? 0 : 1);
        EXPECT_EQ(iconsSeen, 1);
        EXPECT_EQ(labelsSeen, 1);
    }
}

TEST_F(TabShellTest, EveryAreaScreenCarriesTheBellThatOpensTheNoticeList)
{
    for (int index = 0; index < 4; ++index) {
        tapTab(index);
        // The root of the stack is examined, and the cast gives null for a screen of another kind,
        // which the ASSERT reports with its index.
        auto* area = dynamic_cast<BaseController*>(stack(index).viewControllers().front().get());
        ASSERT_NE(area, nullptr) << index;
        EXPECT_TRUE(std::dynamic_pointer_cast<MessageView>(area->bellView())) << index;
    }
    tapTab(0);
    auto bell = std::dynamic_pointer_cast<MessageView>(
        dynamic_cast<BaseController&>(*stack(0).viewControllers().front()).bellView());
    sim().tap(*bell->button());
    sim().settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<NotificationListController>(stack(0).topViewController()));
}

} // namespace
