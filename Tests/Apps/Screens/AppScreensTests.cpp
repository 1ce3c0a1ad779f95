// The applications tab, its lists, catalogues and the detail screen, driven by a finger against a
// real veltrane-devserver; geometry is read from the laid-out view tree.
#include "Apps/AppCatalog.h"
#include "Apps/Screens/AppCatalogController.h"
#include "Apps/Screens/AppDetailController.h"
#include "Apps/Screens/AppItemCell.h"
#include "Apps/Screens/AppListController.h"
#include "Apps/Screens/AppsViewController.h"
#include "Kit/TextMeasurer.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/SystemUrlOpener.h"
#include "Widgets/BrowserNotice.h"
#include "Widgets/ColorText.h"

#include "Support/ScreenTest.h"

#include <gtest/gtest.h>

using namespace veltrane;

namespace {

// A segment screen that writes down the appearance calls it hears.
class SpyScreen final : public kit::ViewController {
public:
    explicit SpyScreen(std::string title) { setTitle(std::move(title)); }
    void viewWillAppear(bool animated) override
    {
        // The base class is called first in each of these overrides, so the screen still behaves
        // as an ordinary one.
        kit::ViewController::viewWillAppear(animated);
        calls.push_back(animated ? "willAppear animated" : "willAppear");
    }
    void viewDidAppear(bool animated) override
    {
        kit::ViewController::viewDidAppear(animated);
        calls.push_back(animated ? "didAppear animated" : "didAppear");
    }
    void viewWillDisappear(bool animated) override
    {
        kit::ViewController::viewWillDisappear(animated);
        calls.push_back(animated ? "willDisappear animated" : "willDisappear");
    }
    void viewDidDisappear(bool animated) override
    {
        kit::ViewController::viewDidDisappear(animated);
        calls.push_back(animated ? "didDisappear animated" : "didDisappear");
    }
    // In the order heard, with " animated" added when the flag was set. Tests clear it between
    // steps to see one step's calls alone.
    std::vector<std::string> calls;
};

// Puts a recorder in the place of the shared URL opener, so a tap on the install button can be
// checked without starting a browser.
class AppScreensTest : public testsupport::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        opener = std::make_shared<RecordingUrlOpener>();
        UrlOpener::setShared(opener);
    }
    void TearDown() override
    {
        // The base is torn down first, and only then is the desktop opener shared again for the
        // tests that follow.
        ScreenTest::TearDown();
        UrlOpener::setShared(std::make_shared<SystemUrlOpener>());
    }

    // Shows the tab and waits until its request is done, so the lists are filled on return. The
    // check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<AppsViewController> showApps()
    {
        auto apps = kit::make<AppsViewController>(*loader);
        show(apps);
        waitForIdle();
        EXPECT_TRUE(loader->appsDictionary());
        return apps;
    }
    // 0 is all applications, 1 the operator's catalogue and 2 the company's. On return the switch
    // has settled, so frames and calls are final.
    void tapSegment(AppsViewController& apps, int index)
    {
        sim().tap(*apps.topTabbar()->buttons()[static_cast<std::size_t>(index)]);
        sim().settle();
    }

    std::shared_ptr<RecordingUrlOpener> opener;
};

TEST_F(AppScreensTest, SwitchingSegmentsSendsAppearanceCallsToTheTwoScreensInvolvedOnly)
{
    std::vector<std::shared_ptr<SpyScreen>> spies
        = { kit::make<SpyScreen>("全部"), kit::make<SpyScreen>("推荐"), kit::make<SpyScreen>("公司") };
    // A vector of spies does not convert to a vector of base pointers, so it is built again from
    // the range. The spies stay shared with the test, which reads their logs.
    auto apps
        = kit::make<AppsViewController>(std::vector<std::shared_ptr<kit::ViewController>>(spies.begin(), spies.end()));
    show(apps);
    EXPECT_EQ(spies[0]->calls, (std::vector<std::string> { "willAppear", "didAppear" }));
    // Drops the calls of the first showing, so the next checks see only what the switch causes.
    for (auto& spy : spies)
        spy->calls.clear();

    auto bar = apps->topTabbar();
    EXPECT_EQ(bar->frame(), (kit::Rect { 0, 0, 320, 33 }));
    auto buttons = bar->buttons();
    ASSERT_EQ(buttons.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i]->tag(), 3000 + i);
        // The three buttons share the 320 evenly: they start at 0, 106.67 and 213.33.
        EXPECT_EQ(buttons[i]->frame(), (kit::Rect { 320.0 / 3 * i, 0, 320.0 / 3, 33 }));
        EXPECT_EQ(buttons[i]->titleColorForState(kit::ControlStateNormal), toUIColor("#bfd2e9"));
        EXPECT_EQ(buttons[i]->titleColorForState(kit::ControlStateSelected), kit::Color::whiteColor());
    }
    auto marker = bar->selectedMask();
    // The marker's lower edge is 2 above the bar's: a height of 4 would put its centre at 29 and
    // its edge at 31.
    double markerY = 33 - marker->frame().height() / 2 - 2;
    // A sixth of the width is the middle of the first button, about 53.3.
    EXPECT_EQ(marker->center(), (kit::Point { 320.0 / 6, markerY }));

    tapSegment(*apps, 2);
    EXPECT_EQ(spies[0]->calls, (std::vector<std::string> { "willDisappear", "didDisappear" }));
    // The switch goes from 0 to 2 directly; the screen between them must not hear of it.
    EXPECT_TRUE(spies[1]->calls.empty());
    EXPECT_EQ(spies[2]->calls, (std::vector<std::string> { "willAppear", "didAppear" }));
    EXPECT_EQ(apps->activeViewController(), spies[2].get());
    EXPECT_TRUE(buttons[2]->isSelected());
    EXPECT_FALSE(buttons[0]->isSelected());
    EXPECT_EQ(marker->center(), (kit::Point { buttons[2]->center().x, markerY }));
    // The screen left behind is taken out of the view tree, not just covered or hidden.
    EXPECT_FALSE(spies[0]->view()->superview());
    // The origin is 0 because the frame is relative to the content view, which itself starts at 33
    // below the bar.
    EXPECT_EQ(spies[2]->view()->frame(), (kit::Rect { 0, 0, 320, apps->view()->bounds().height() - 33 }));
    EXPECT_EQ(apps->contentView()->frame().y(), 33);

    // The selected segment again: nothing at all.
    spies[2]->calls.clear();
    tapSegment(*apps, 2);
    EXPECT_TRUE(spies[2]->calls.empty());
}

TEST_F(AppScreensTest, TheAllListLeavesMandatoryApplicationsToTheirCategoryAndOpensADetailThatInstalls)
{
    auto apps = showApps();
    auto all = std::dynamic_pointer_cast<AppListController>(apps->controllers()[0]);
    ASSERT_TRUE(all);
    // An empty list would let the loop below succeed without checking anything.
    ASSERT_FALSE(all->model().items().empty());
    for (const auto& application : all->model().items())
        EXPECT_FALSE(AppCatalog::isForced(application)) << application.textAt("name");
    ASSERT_TRUE(all->headerView());
    EXPECT_EQ(all->headerView()->frame().size, (kit::Size { 320, 140 }));
    // The 53 high icon with 8 above and 8 below makes up the 69.
    EXPECT_EQ(all->tableView()->rowHeight(), 69);
    auto firstRow = std::dynamic_pointer_cast<AppItemCell>(all->tableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(firstRow);
    EXPECT_EQ(firstRow->textLabel()->text(), all->model().items()[0].textAt("name"));
    EXPECT_EQ(firstRow->iconView()->url(), all->model().items()[0].textAt("icon"));
    EXPECT_EQ(firstRow->iconView()->frame(), (kit::Rect { 7, 8, 53, 53 }));

    // "公司" lists its categories; the one holding the mandatory application lists it too.
    tapSegment(*apps, 2);
    auto company = std::dynamic_pointer_cast<AppCatalogController>(apps->controllers()[2]);
    ASSERT_TRUE(company);
    auto& rows = *company->tableView();
    ASSERT_GT(rows.numberOfRowsInSection(0), 0);
    // -1 stands for none found. If several categories hold a mandatory application, the last one
    // is used.
    int mandatoryRow = -1;
    for (int row = 0; row < rows.numberOfRowsInSection(0); ++row) {
        // Kept in a local so that its items last for the whole inner loop.
        auto list = company->model().categoryListAt(static_cast<std::size_t>(row));
        for (const auto& application : list.items())
            if (AppCatalog::isForced(application))
                mandatoryRow = row;
    }
    // Ends the test here if there is none, before the row is used as an index.
    ASSERT_GE(mandatoryRow, 0);
    auto cell = rows.cellForRowAtIndexPath({ 0, mandatoryRow });
    EXPECT_EQ(cell->textLabel()->text(), company->model().titleAt(static_cast<std::size_t>(mandatoryRow)));
    sim().tap(*cell);
    sim().settle();
    auto category = std::dynamic_pointer_cast<AppListController>(navigation().topViewController());
    ASSERT_TRUE(category);
    EXPECT_EQ(category->title(), company->model().titleAt(static_cast<std::size_t>(mandatoryRow)));
    // A category list has nothing to ask the server for, so it offers no pull to refresh.
    EXPECT_FALSE(category->pullView());
    auto forced = std::find_if(category->model().items().begin(), category->model().items().end(),
        [](const auto& application) { return AppCatalog::isForced(application); });
    ASSERT_NE(forced, category->model().items().end());

    // The table shows the items in the model's order, so the distance from the beginning is the
    // row to tap.
    int row = static_cast<int>(forced - category->model().items().begin());
    // A copy, so the checks on the detail screen do not depend on the list behind it.
    PlistValue chosen = *forced;
    sim().tap(*category->tableView()->cellForRowAtIndexPath({ 0, row }));
    sim().settle();
    auto detail = std::dynamic_pointer_cast<AppDetailController>(navigation().topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->title(), "应用简介");
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    EXPECT_EQ(detail->nameLabel()->text(), chosen.textAt("name"));
    sim().tap(*detail->installButton());
    // Exactly one address, unchanged, and it belongs to the application that was tapped.
    EXPECT_EQ(opener->opened(), std::vector<std::string> { chosen.textAt("address") });
    EXPECT_EQ(overlayText(*detail->view()), BrowserNotice::askedText); // the browser takes over out of sight

    // Back on "公司", the rows are read again from the catalogue as it is now.
    navigation().popToRootViewControllerAnimated(false);
    sim().settle();
    // `rows` still refers to the same table, as `company` keeps its controller alive while the
    // other screens are popped.
    EXPECT_EQ(rows.numberOfRowsInSection(0), static_cast<int>(company->model().rowCount()));
}

TEST_F(AppScreensTest, TheDetailStacksItsPartsUnderTheDescriptionAndPagesItsScreenshots)
{
    struct Case {
        std::string description;
        int screenshots;
    };
    // No screenshot, a single one and several are different cases for the pager, and the long text
    // must push everything under it down.
    const std::vector<Case> cases = { { "短", 0 }, { "短", 1 }, { std::string(400, 'x'), 3 } };
    // A plain root screen, so that each detail is pushed and popped as in use.
    show(kit::make<BaseController>());
    for (const auto& c : cases) {
        // The size counts bytes: the one-character description takes 3 in UTF-8, so the first
        // trace reads "3 0" and the last "400 3".
        SCOPED_TRACE(std::to_string(c.description.size()) + " " + std::to_string(c.screenshots));
        PlistDictionary info;
        info.set("name", PlistValue(std::string("企业邮箱")));
        info.set("description", PlistValue(c.description));
        // Loopback addresses keep the picture requests on this machine.
        info.set("icon", PlistValue(std::string("http://127.0.0.1:1/icon.png")));
        PlistArray shots;
        for (int i = 0; i < c.screenshots; ++i)
            shots.push_back(PlistValue("http://127.0.0.1:1/shot" + std::to_string(i) + ".png"));
        // Without screenshots the key is left out altogether, not set to an empty array.
        if (c.screenshots)
            info.set("screenShotUrls", PlistValue(shots));
        auto detail = kit::make<AppDetailController>(PlistValue(info));
        navigation().pushViewController(detail, false);
        sim().settle();
        double w = detail->view()->bounds().width();

        kit::Rect icon = detail->iconView()->frame();
        // A 57 square centred on (43, 43): it starts at 14.5 and ends at 71.5 both ways. The name
        // then starts at (76.5, 14.5) and the summary heading at (14.5, 81.5).
        EXPECT_EQ(icon, (kit::Rect { 43 - 28.5, 43 - 28.5, 57, 57 }));
        EXPECT_EQ(detail->nameLabel()->frame().origin, (kit::Point { icon.maxX() + 5, icon.minY() }));
        kit::Rect install = detail->installButton()->frame();
        EXPECT_EQ(install.maxX(), w - 16);
        // The button lines up with the icon at the bottom, not at the top as the name does.
        EXPECT_EQ(install.maxY(), icon.maxY());
        EXPECT_EQ(detail->summaryHeading()->frame().origin, (kit::Point { icon.minX(), icon.maxY() + 10 }));
        kit::Rect description = detail->descriptionLabel()->frame();
        EXPECT_EQ(description.origin, (kit::Point { icon.minX(), detail->summaryHeading()->frame().maxY() }));
        // On a 320 wide screen this is 300, from 14.5 to 314.5.
        EXPECT_EQ(description.width(), w - 20);
        // From here each position is derived from the part above it, so the same checks hold for
        // the short and the long description.
        EXPECT_EQ(detail->screenshotHeading()->frame().origin, (kit::Point { icon.minX(), description.maxY() + 20 }));
        kit::Rect frame = detail->screenshotFrame()->frame();
        EXPECT_EQ(frame.origin, (kit::Point { icon.minX(), detail->screenshotHeading()->frame().maxY() + 10 }));
        // The frame takes the size of its picture, whatever the number of screenshots.
        EXPECT_EQ(frame.size, kit::Image::named("AppBackground.png").size());
        // The scrolling area ends 10 below the frame, so a long description makes it grow with the
        // rest.
        EXPECT_EQ(detail->scrollView()->contentSize(), (kit::Size { w, frame.maxY() + 10 }));

        auto pager = detail->screenshotPager();
        // No pager is made when there is nothing to page, though the frame is there in every case.
        EXPECT_EQ(pager != nullptr, c.screenshots > 0);
        if (pager) {
            EXPECT_EQ(pager->numberOfPages(), static_cast<unsigned>(c.screenshots));
            // A single page needs no dots.
            EXPECT_EQ(pager->pageCtrl()->isShowingDots(), c.screenshots > 1);
            auto page = pager->pageView(0);
            ASSERT_TRUE(page);
            // The page sits 10 inside the frame picture on every side.
            EXPECT_EQ(page->convertRectToView(page->bounds(), detail->screenshotFrame().get()),
                detail->screenshotFrame()->bounds().insetBy(10, 10));
        }
        sim().tap(*detail->installButton()); // no address: nothing is opened
        // Back to the root, so the next case does not pile up on this one.
        navigation().popViewControllerAnimated(false);
        sim().settle();
    }
    EXPECT_TRUE(opener->opened().empty());
    // Picture requests of the popped screens may still be running; they end here, before the
    // fixture is torn down.
    ImageFetchPool::waitIdle();
}

TEST_F(AppScreensTest, WithTheServerGoneTheNextStartShowsTheLastCatalogueUnderTheOverlay)
{
    auto first = showApps();
    // Copied out of the model, since the screen it came from is released next.
    PlistArray seen = std::dynamic_pointer_cast<AppListController>(first->controllers()[0])->model().items();
    // The screen was made with a reference to `loader`, so it goes before the restart.
    first.reset();
    restartWithTheServerGone();

    auto apps = kit::make<AppsViewController>(*loader);
    show(apps);
    auto all = std::dynamic_pointer_cast<AppListController>(apps->controllers()[0]);
    // Checked straight after showing, with no wait for a request: these rows can only be the ones
    // kept from the last run.
    EXPECT_EQ(all->model().items(), seen);
    EXPECT_TRUE(all->headerView());
    // The failure arrives later than the rows. Once its overlay is up the list is compared again,
    // because a failed request must not empty it.
    ASSERT_TRUE(waitFor([&] { return overlayText(*apps->view()).has_value(); }));
    EXPECT_EQ(all->model().items(), seen);
    EXPECT_EQ(all->tableView()->numberOfRowsInSection(0), static_cast<int>(seen.size()));
    tapSegment(*apps, 1);
    auto carrier = std::dynamic_pointer_cast<AppCatalogController>(apps->controllers()[1]);
    // The operator's catalogue is filled from the kept data too, not just the first segment.
    EXPECT_GT(carrier->tableView()->numberOfRowsInSection(0), 0);
}

class OfflineAppScreensTest : public AppScreensTest {
protected:
    // Without arguments no server is started, and the rest of the fixture stays as it is.
    std::optional<std::vector<std::string>> serverArguments() const override { return std::nullopt; }
};

TEST_F(OfflineAppScreensTest, AFailedCatalogueShowsTheReasonAndTheCataloguesStayEmpty)
{
    auto apps = kit::make<AppsViewController>(*loader);
    show(apps);
    // The text of the error itself, which the screen must show unchanged.
    const std::string reason = "没有服务器地址，请先加入系统";
    ASSERT_TRUE(waitFor([&] { return kit::ViewQuery::findWithText(*apps->view(), reason) != nullptr; }));
    auto all = std::dynamic_pointer_cast<AppListController>(apps->controllers()[0]);
    EXPECT_TRUE(all->model().items().empty());
    // The header belongs to the focus applications, and without a catalogue there are none.
    EXPECT_FALSE(all->headerView());
    // The pull view is back at rest, so a failed request does not leave it loading.
    EXPECT_EQ(all->pullView()->state(), PullView::StateNormal);
    tapSegment(*apps, 1);
    auto carrier = std::dynamic_pointer_cast<AppCatalogController>(apps->controllers()[1]);
    EXPECT_EQ(carrier->tableView()->numberOfRowsInSection(0), 0);
}

} // namespace
