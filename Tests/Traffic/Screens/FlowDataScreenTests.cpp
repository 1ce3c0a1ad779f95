/*
 * Drives the traffic screen inside a simulated window and navigation stack and reads back what its
 * table, headers and overlay show. A test seeds the ledger, counters or clock, makes the detector
 * where the ledger matters, and then shows the screen, whose appearance starts a counting pass.
 * The detector's begin and end notices travel over the main run loop: begin puts up the overlay,
 * end takes it down and brings in the new figures. Checks made before finishPass() therefore see
 * the old state, and those after it the new one.
 */
#include "TrafficScreenTest.h"

#include "Kit/BarButtonItem.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/NavigationBar.h"
#include "Traffic/Screens/TrafficChartController.h"

namespace veltrane::testsupport {
namespace {

    using Records = std::vector<MonthFlowData>;

    // Returns the label texts in the order the view query finds them. Comparing the whole list
    // also shows that a header holds no second label.
    std::vector<std::string> labelTexts(kit::View& view)
    {
        std::vector<std::string> texts;
        for (auto& label : kit::ViewQuery::findAll<kit::Label>(view))
            texts.push_back(label->text());
        return texts;
    }

    TEST_F(TrafficScreenTest, ShowsEveryMonthNewestFirstWithItsFourRows)
    {
        // The ledger is written before makeDetector(), which reads it once at the start.
        // MonthFlowData takes sent before received, Wi-Fi before cellular, so February has 3 << 20
        // bytes sent and 1500 received over Wi-Fi.
        ASSERT_TRUE(FlowDataArchive::archive(
            Records { MonthFlowData("2025-02", 3 << 20, 1500, 0, 1023), MonthFlowData("2025-01", 10, 20, 30, 40) })
                        .writeFile(FlowDataDetector::ledgerPath(), PlistValue::Format::Binary));
        makeDetector();
        // Zero sums still make the pass add a record for March, which is why three sections follow
        // from two stored months.
        _counters->setSums(0, 0, 0, 0);
        showScreenAndFinishPass();

        ASSERT_EQ(table().numberOfSections(), 3);
        const std::vector<std::string> months { "2025-03", "2025-02", "2025-01" };
        for (int section = 0; section < 3; ++section) {
            EXPECT_EQ(table().numberOfRowsInSection(section), 4);
            // Brings the section to the top and lays the table out, so that its header is on
            // screen when it is asked for.
            table().scrollToRowAtIndexPath({ section, 0 }, kit::TableViewScrollPosition::Top, false);
            table().layoutIfNeeded();
            auto header = table().headerViewForSection(section);
            ASSERT_TRUE(header);
            EXPECT_EQ(labelTexts(*header), std::vector<std::string> { months[section] });
            EXPECT_EQ(table().rectForHeaderInSection(section).height(), 35);
        }

        // February: Wi-Fi received, Wi-Fi sent, cellular received, cellular sent; a zero shows 0B.
        struct Row {
            int row;
            const char* title;
            const char* icon;
            const char* value;
            const char* background;
        };
        // The rows put received before sent, the reverse of the constructor's order. 1500 / 1024 =
        // 1.46 shows as 1.5KB with one decimal, 3 << 20 as 3.00MB with two, and 1023, one short of
        // a kilobyte, stays in bytes. The two backgrounds take turns.
        const Row rows[] = {
            { 0, "WIFI下载", "wifidown.png", "1.5KB", "FlowRow0.png" },
            { 1, "WIFI上传", "wifiup.png", "3.00MB", "FlowRow1.png" },
            { 2, "3G下载", "3gdown.png", "1023B", "FlowRow0.png" },
            { 3, "3G上传", "3gup.png", "0B", "FlowRow1.png" },
        };
        table().scrollToRowAtIndexPath({ 1, 0 }, kit::TableViewScrollPosition::Top, false);
        table().layoutIfNeeded();
        for (const auto& expected : rows) {
            SCOPED_TRACE(expected.title);
            auto cell = table().cellForRowAtIndexPath({ 1, expected.row });
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->textLabel()->text(), expected.title);
            EXPECT_EQ(cell->detailTextLabel()->text(), expected.value);
            EXPECT_EQ(cell->imageView()->image().name(), kit::Image::named(expected.icon).name());
            auto background = std::dynamic_pointer_cast<kit::ImageView>(cell->backgroundView());
            ASSERT_TRUE(background);
            EXPECT_EQ(background->image().name(), kit::Image::named(expected.background).name());
            EXPECT_EQ(cell->selectionStyle(), kit::TableViewCellSelectionStyle::None);
            // FlowRow0.png sets the height of the odd rows too, although they draw FlowRow1.png.
            EXPECT_EQ(cell->frame().height(), kit::Image::named("FlowRow0.png").size().height);
        }
    }

    TEST_F(TrafficScreenTest, TableLeavesRoomForTheTabBarAndMonthBarsKeepTheirInset)
    {
        showScreenAndFinishPass();
        auto root = _screen->view();
        // The bottom 49 points of the root view are left free for the tab bar; a table of full
        // height would have its last rows under it.
        EXPECT_EQ(table().frame(), kit::Rect(0, 0, root->bounds().width(), root->bounds().height() - 49));
        EXPECT_EQ(table().style(), kit::TableViewStyle::Grouped);
        EXPECT_EQ(table().separatorStyle(), kit::TableViewSeparatorStyle::None);
        // Above the months on 320 x 480: 10 points, the plan row, and 10 more before the first month;
        // the chart has no room above this month's four rows, which all show without scrolling.
        auto tableHeader = table().tableHeaderView();
        ASSERT_TRUE(tableHeader && _screen->planView());
        EXPECT_FALSE(_screen->chartView());
        EXPECT_EQ(_screen->planView()->frame().y(), 10);
        EXPECT_EQ(tableHeader->frame().height(), _screen->planView()->frame().maxY() + 10);
        EXPECT_EQ(table().rectForHeaderInSection(0).y(), tableHeader->frame().height());
        EXPECT_EQ(table().contentOffset().y, 0);
        for (int row = 0; row < 4; ++row)
            EXPECT_LE(table().rectForRowAtIndexPath({ 0, row }).maxY(), table().bounds().height()) << row;

        // The chart is one tap away, in the bar.
        auto chartItem = _screen->navigationItem().leftBarButtonItem();
        ASSERT_TRUE(chartItem);
        EXPECT_EQ(chartItem->title(), FlowDataViewController::chartButtonTitle);
        // Taps the view in the bar instead of calling the item's action, so the way from touch to
        // pushed screen is tested as well.
        sim().tap(*_navigation->navigationBar()->leftView());
        sim().settle();
        // The cast gives null if another screen is on top, so the assertion after it also covers a
        // tap that pushed nothing.
        auto chart = std::dynamic_pointer_cast<TrafficChartController>(_navigation->topViewController());
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->title(), TrafficChartController::titleText);
        EXPECT_EQ(chart->chartView()->frame().height(), 170);
        _navigation->popViewControllerAnimated(false);
        sim().settle();

        auto header = table().headerViewForSection(0);
        ASSERT_TRUE(header);
        auto bar = kit::ViewQuery::findFirst<kit::ImageView>(*header);
        ASSERT_TRUE(bar);
        double barHeight = kit::Image::named("FlowGroupBar.png").size().height;
        // The bar keeps 9 points free on both sides: in a table 320 wide it runs from 9 to 311,
        // which is 302 points.
        EXPECT_EQ(bar->frame(), kit::Rect(9, 0, table().bounds().width() - 18, barHeight));
        auto month = kit::ViewQuery::findFirst<kit::Label>(*header);
        EXPECT_EQ(month->frame(), bar->frame());
        EXPECT_EQ(month->textAlignment(), kit::TextAlignment::Center);
        EXPECT_TRUE(month->font().isBold());
    }

    TEST_F(TrafficScreenTest, EachAppearanceRunsAPassAndShowsTheKnownFiguresMeanwhile)
    {
        _counters->setAll(1000);
        showScreenAndFinishPass();
        EXPECT_EQ(_passes, 1);
        EXPECT_EQ(table().numberOfSections(), 1);

        // Away and back: a second pass, in a new month; the old figures show until it ends.
        auto other = std::make_shared<kit::ViewController>();
        _navigation->pushViewController(other, false);
        sim().settle();
        // Clock and counters have to change before the pop, because coming back is what starts the
        // second pass.
        _now = middleOf(2025, 4);
        _counters->setAll(1500);
        _navigation->popViewControllerAnimated(false);
        // The pass has not been finished yet, so the table still holds March alone.
        EXPECT_EQ(table().numberOfSections(), 1);
        finishPass();
        EXPECT_EQ(_passes, 2);
        ASSERT_EQ(table().numberOfSections(), 2);
        EXPECT_EQ(labelTexts(*table().headerViewForSection(0)), std::vector<std::string> { "2025-04" });
        EXPECT_TRUE(overlays().empty());
    }

    // A container may announce the appearance before it asks for the view: the screen loads it then.
    TEST_F(TrafficScreenTest, AppearanceBeforeTheViewIsAskedForLoadsIt)
    {
        // Builds a screen of its own outside the navigation stack, so that nothing has asked for
        // its view before the appearance call. The detector is handed over as a plain pointer and
        // stays owned by the fixture.
        makeDetector();
        auto screen
            = std::make_shared<FlowDataViewController>(FlowDataViewController::Sources { &_loader, _detector.get() });
        screen->viewWillAppear(false);
        EXPECT_TRUE(screen->isViewLoaded());
        ASSERT_TRUE(screen->tableView());
        finishPass();
        EXPECT_EQ(screen->tableView()->numberOfSections(), 1);
        // No container sends this call here, so the test does; it is the counterpart of the
        // viewWillAppear() above, and a screen that is away no longer listens to notices.
        screen->viewWillDisappear(false);
    }

    TEST_F(TrafficScreenTest, OneOverlayWhilePassesRunAndNoneAfter)
    {
        showScreenAndFinishPass();
        ASSERT_TRUE(overlays().empty());

        // Two begins share one overlay, and the single end below takes it down: the screen does
        // not count begins against ends.
        _detector->sendBeginUpdateNotification();
        _detector->sendBeginUpdateNotification();
        RunLoop::main().runPending();
        auto shown = overlays();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front()->labelText(), "正在统计流量信息");

        _detector->sendEndUpdateNotification();
        RunLoop::main().runPending();
        sim().settle();
        EXPECT_TRUE(overlays().empty());

        // Off screen the notices are not heard.
        _navigation->pushViewController(std::make_shared<kit::ViewController>(), false);
        sim().settle();
        _detector->sendBeginUpdateNotification();
        RunLoop::main().runPending();
        EXPECT_TRUE(overlays().empty());
    }

    TEST_F(TrafficScreenTest, FailedPassHidesTheOverlayAndChangesNothingElse)
    {
        // The detector is made while there is no ledger, so it starts with an empty list; the
        // folder put in the way afterwards makes only the write fail.
        makeDetector();
        // A folder where the ledger goes: the pass cannot write it and fails.
        std::filesystem::create_directories(FlowDataDetector::ledgerPath() / "blocker");
        _counters->setAll(5000);
        // Shows the screen without finishing the pass, so that the empty table can be checked both
        // before and after the failure.
        showScreen();
        EXPECT_EQ(table().numberOfSections(), 0);
        finishPass();

        EXPECT_EQ(_passes, 1);
        EXPECT_TRUE(overlays().empty());
        // The empty ledger: no sections, only the header.
        EXPECT_EQ(table().numberOfSections(), 0);
        // Ten points are the top margin alone. With a plan row the header would be that row plus
        // ten points above and ten below, so without months the row is absent too.
        EXPECT_EQ(table().contentSize().height, 10);
    }

} // namespace
} // namespace veltrane::testsupport
