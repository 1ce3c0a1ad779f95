// The shell's own views: the tabs' look, the back arrow of pushed screens, the bars' artwork and
// shadow rule, and the About and Settings screens.
#include "ShellTestFixture.h"

#include "APNSwitch/Screens/AvertShowViewController.h"
#include "APNSwitch/Screens/RootViewController.h"
#include "Kit/BarButtonItem.h"
#include "Kit/Button.h"
#include "Kit/Image.h"
#include "Kit/Label.h"
#include "Kit/ProgressHUD.h"
#include "Kit/TableView.h"
#include "Kit/TableViewCell.h"
#include "Kit/ViewQuery.h"
#include "Shell/AboutController.h"
#include "Shell/BCTab.h"
#include "Shell/NavigationBarArtwork.h"
#include "Shell/SettingController.h"
#include "Shell/WizardView.h"

using namespace veltrane;
using namespace veltrane::testsupport;

namespace {

// Checks a single tab by itself, without the fixture or a launched app. The layout is measured
// once, then both selection states are run through the same checks.
TEST(BCTabLook, SelectionSwapsIconTitleColourAndHighlightButAPressChangesNothing)
{
    auto tab = kit::make<BCTab>("News", "TabSelectedMask.png", "终端资讯");
    tab->setFrame({ 0, 0, 64, 49 });
    tab->layoutIfNeeded();
    // Both parts are centred in the 64-point tab: (64 - 50) / 2 = 7 for the icon and (64 - 60) / 2
    // = 2 for the title. The icon ends at y 34 and the title starts at 33, so their frames overlap
    // by one point.
    EXPECT_EQ(tab->iconView()->frame(), (kit::Rect { 7, 5, 50, 29 }));
    EXPECT_EQ(tab->titleView()->frame(), (kit::Rect { 2, 33, 60, 15 }));
    EXPECT_EQ(tab->titleView()->font().pointSize(), 11);
    EXPECT_EQ(tab->iconView()->alpha(), 0.5);
    EXPECT_EQ(tab->iconView()->contentMode(), kit::ContentMode::ScaleAspectFit);

    struct State {
        bool selected;
        const char* icon;
        kit::Color title;
    };
    // Selected comes first, so the second pass also proves that deselecting puts back the icon,
    // the colour and the hidden background.
    for (const State& state : { State { true, "News_selected.png", kit::Color::whiteColor() },
             State { false, "News.png", kit::Color::grayColor() } }) {
        SCOPED_TRACE(state.icon);
        tab->setSelected(state.selected);
        EXPECT_EQ(tab->iconView()->image().name(), state.icon);
        EXPECT_EQ(tab->titleView()->textColor(), state.title);
        EXPECT_EQ(tab->background()->isHidden(), !state.selected);
        // The background keeps its picture in both states; selection only hides or shows it.
        EXPECT_FALSE(tab->background()->image().isEmpty());
        tab->setHighlighted(true);
        // The request to highlight must be dropped, not merely drawn the same, so the flag is read
        // back as well as the icon.
        EXPECT_FALSE(tab->isHighlighted());
        EXPECT_EQ(tab->iconView()->image().name(), state.icon);
    }
}

// Starts each test from a launched shell with the introduction already finished, so nothing covers
// the tabs.
class ShellViewsTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The base setup has to run first: it resets the settings store that the next call fills
        // and installs the clock that the launch runs on.
        ShellTest::SetUp();
        storeJoinedHandset();
        launch();
    }
};

TEST_F(ShellViewsTest, PushedScreensGetTheBackArrowThatPopsThemTheRootNone)
{
    // The root has nothing to go back to, so it must have no left item; the plain controller
    // pushed next sets none itself, which shows that the stack supplies the arrow.
    EXPECT_FALSE(stack(0).topViewController()->navigationItem().leftBarButtonItem());
    auto pushed = std::make_shared<kit::ViewController>();
    stack(0).pushViewController(pushed, true);
    sim().settle();
    auto item = pushed->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(item);
    auto arrow = std::dynamic_pointer_cast<kit::Button>(item->customView());
    ASSERT_TRUE(arrow);
    kit::Image icon = kit::Image::named(CustomNavigationController::backIconName);
    // The button takes its size from the icon, so replacing the artwork also changes the area that
    // can be tapped.
    EXPECT_EQ(arrow->frame().size, icon.size());
    EXPECT_EQ(arrow->currentImage(), icon);
    sim().tap(*arrow);
    sim().settle();
    // One controller left means that the arrow popped the pushed screen and kept the root.
    EXPECT_EQ(stack(0).viewControllers().size(), 1u);
}

TEST_F(ShellViewsTest, BarsWearTheArtworkAndCastAShadowExceptOnTheAppsTab)
{
    // Covers the first four stacks; index 4 is not visited. Each tab is opened before its bar is
    // read.
    for (int index : { 0, 1, 2, 3 }) {
        SCOPED_TRACE(index);
        tapTab(index);
        auto bar = stack(index).navigationBar();
        EXPECT_EQ(bar->backgroundImage().name(), NavigationBarArtwork::backgroundImageName);
        const auto& layer = bar->layer();
        if (index == 1) {
            // On this tab the shadow colour is fully transparent, so the remaining shadow values
            // do not matter and are skipped.
            EXPECT_EQ(layer.shadowColor, kit::Color::white(0, 0));
            continue;
        }
        EXPECT_EQ(layer.shadowColor, kit::Color::blackColor());
        EXPECT_DOUBLE_EQ(layer.shadowOpacity, 0.9);
        EXPECT_EQ(layer.shadowOffset, (kit::Size { 0, 0.4 }));
        // From x -10 the path runs 340 points to 330, ten past either side of the 320-point
        // screen, so the shadow's ends fall out of sight.
        EXPECT_EQ(layer.shadowPath, (kit::Rect { -10, 38, 340, 5 }));
        EXPECT_TRUE(layer.shouldRasterize);
    }
}

TEST_F(ShellViewsTest, AboutCentresItsItemsAndTintsTheBar)
{
    auto about = std::make_shared<AboutController>();
    auto about_stack = CustomNavigationController::withRootViewController(about);
    // The stack's view is asked for before the page's, and the title, tint and positions are read
    // only after that. Neither is put in the window.
    about_stack->view();
    about->view();
    EXPECT_EQ(about->title(), "关于");
    EXPECT_EQ(about_stack->navigationBar()->tintColor(), kit::Color::rgb255(32, 40, 70));
    const auto& items = about->view()->subviews();
    ASSERT_EQ(items.size(), 5u);
    // The centres follow the order of the subviews, not their height on the page. The first, 240,
    // is the middle of the 480-point screen; the other four run downwards from 110 to 300.
    // Reordering the subviews breaks this test even if the page looks the same.
    const double centres[] = { 240, 110, 210, 270, 300 };
    for (std::size_t index = 0; index < items.size(); ++index) {
        EXPECT_DOUBLE_EQ(items[index]->center().x, 160) << index;
        EXPECT_DOUBLE_EQ(items[index]->center().y, centres[index]) << index;
    }
    auto product = std::dynamic_pointer_cast<kit::Label>(items[2]);
    ASSERT_TRUE(product);
    EXPECT_EQ(product->text(), "Veltrane 2.0");
    EXPECT_EQ(product->font().pointSize(), 16);
    EXPECT_EQ(product->textColor(), kit::Color::whiteColor());
    EXPECT_EQ(std::dynamic_pointer_cast<kit::Label>(items[3])->text(), "Hexlyn");
    EXPECT_EQ(std::dynamic_pointer_cast<kit::Label>(items[4])->text(), "Corvitek");
}

TEST_F(ShellViewsTest, SettingsRowsOnlyTheFirstReplaysTheIntroductionAndTheOthersSayWhyNot)
{
    tapTab(BCTabBarController::moreIndex);
    // The sum is 410, just above the tab bar, whose top is at 480 - 49 = 431. The tap relies on
    // the menu's layout at 320 × 480, and moving the entry means changing this number.
    sim().tap({ 250, 20 + 369 + 21 });
    sim().settle();
    auto* settings = dynamic_cast<SettingController*>(stack(4).topViewController().get());
    ASSERT_NE(settings, nullptr);
    auto table = settings->tableView();
    EXPECT_EQ(table->style(), kit::TableViewStyle::Grouped);
    // The table stops 49 points short of the view, the height of the tab bar, so its last rows can
    // scroll clear of it.
    EXPECT_EQ(table->frame().height(), settings->view()->bounds().height() - 49);
    const char* texts[] = { "新手引导", "意见反馈", "检测新版本" };
    for (int row = 0; row < 3; ++row) {
        auto cell = table->cellForRowAtIndexPath({ 0, row });
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->textLabel()->text(), texts[row]);
        EXPECT_EQ(cell->accessoryType(), kit::TableViewCellAccessory::DisclosureIndicator);
        EXPECT_EQ(cell->frame().height(), 40);
        EXPECT_EQ(cell->reuseIdentifier(), "Settings_Cell");
    }
    const std::pair<int, const char*> answers[]
        = { { 1, SettingController::feedbackNotOffered }, { 2, SettingController::updateCheckNotOffered } };
    // Rows 1 and 2 must deselect, open no introduction and show a notice on the settings view.
    // Comparing the text in each pass also shows that the second notice is not the first one still
    // standing.
    for (auto [row, answer] : answers) {
        sim().tap(*table->cellForRowAtIndexPath({ 0, row }));
        sim().settle();
        EXPECT_FALSE(table->indexPathForSelectedRow()) << row; // a flash, and a word
        EXPECT_TRUE(nodesOfClass("WizardView").empty()) << row;
        auto shown = kit::ProgressHUD::HUDForView(*settings->view());
        ASSERT_TRUE(shown) << row;
        EXPECT_EQ(shown->labelText(), answer);
    }
    // Three virtual seconds let the last notice go before the next row is tapped.
    sim().advance(3);
    sim().tap(*table->cellForRowAtIndexPath({ 0, 0 }));
    sim().settle();
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_EQ(nodesOfClass("WizardView").size(), 1u);
    // A second selection of row 0 (the first introduction now covers the table) stacks another.
    settings->didSelectRowAtIndexPath(*table, { 0, 0 });
    // Two in the dump means that a repeat adds an introduction instead of reusing the one already
    // showing.
    EXPECT_EQ(nodesOfClass("WizardView").size(), 2u);
}

// The Dravix home inside the shell on 320 x 480: the advert strip shows whole between the button
// row and the tab bar, not behind the bar.
TEST_F(ShellViewsTest, TheAdvertStripSitsAboveTheTabBarAndBelowTheButtons)
{
    tapTab(BCTabBarController::moreIndex);
    // The sum is 338, a higher entry of the same menu than the one for Settings.
    sim().tap({ 250, 20 + 301 + 17 });
    sim().settle();
    auto* home = dynamic_cast<RootViewController*>(stack(4).topViewController().get());
    ASSERT_TRUE(home);
    auto strip = home->avertController()->view();
    ASSERT_TRUE(strip);
    // The strip and the buttons sit in different parent views, so their edges are converted to
    // window points before being compared.
    double top = strip->convertPointToWindow({ 0, 0 }).y;
    double bottom = strip->convertPointToWindow({ 0, strip->bounds().height() }).y;
    // The tab bar starts at 480 - 49 = 431, so a bottom edge of 431 still passes: the strip may
    // touch the bar but not run under it.
    EXPECT_LE(bottom, 480 - 49);
    EXPECT_GT(bottom - top, 50); // still an advert, not a sliver
    auto buttons = kit::ViewQuery::findAll<kit::Button>(*home->tableView());
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(buttons.empty());
    // The strip's top may touch a button's lower edge but not rise above it, and this has to hold
    // for every button found in the table.
    for (const auto& button : buttons)
        EXPECT_GE(top, button->convertPointToWindow({ 0, button->bounds().height() }).y);
}

} // namespace
