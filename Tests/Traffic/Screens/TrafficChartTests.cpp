/*
 * Checks the traffic chart and the data plan from the arithmetic up to the screen. The first two
 * tests need no window: they feed figures to TrafficChartLayout and check the axis, the
 * twelve-month window and the bar frames. The others use the screen fixture, where a counting pass
 * renews the chart, the plan row and the alert. Limits and counters are set before the pass that
 * should see them.
 */
#include "TrafficScreenTest.h"

#include "Kit/AlertView.h"
#include "Kit/Label.h"
#include "Kit/Screen.h"
#include "Traffic/DataPlan.h"
#include "Traffic/Screens/DataPlanAlert.h"
#include "Traffic/Screens/DataPlanView.h"
#include "Traffic/Screens/DataPlanViewController.h"
#include "Traffic/Screens/TrafficChartLayout.h"
#include "Traffic/Screens/TrafficChartView.h"

namespace veltrane::testsupport {
namespace {

    using Records = std::vector<MonthFlowData>;
    // These are 64 bits wide because 4 * GB is 2^32, one more than a 32-bit counter can hold.
    constexpr std::uint64_t KB = 1024, MB = KB * KB, GB = MB * KB;

    TEST(TrafficChartScale, AxisTopIsARoundNumberInTheLedgersUnits)
    {
        struct Case {
            std::uint64_t maximum;
            std::uint64_t axisTop;
            const char* topLabel;
        };
        // An empty ledger still gets a top of 1, so bar heights are never divided by zero. The
        // last case is the largest 32-bit reading, and its top of 4GB no longer fits in 32 bits.
        const Case cases[] = {
            { 0, 1, "1B" },
            { 700, 800, "800B" },
            { 1500, 2 * KB, "2KB" },
            { 700 * MB, 800 * MB, "800MB" },
            { 3 * GB + GB / 2, 4 * GB, "4GB" },
            { 4 * GB - 1, 4 * GB, "4GB" },
        };
        for (const auto& each : cases) {
            auto scale = TrafficChartLayout::scaleFor(each.maximum);
            EXPECT_EQ(scale.step * scale.unit * static_cast<std::uint64_t>(scale.steps), each.axisTop) << each.maximum;
            // The label counts in the chosen unit, not in bytes: 700 MB gives 800 and "MB".
            EXPECT_EQ(
                std::to_string(scale.step * static_cast<std::uint64_t>(scale.steps)) + scale.unitName, each.topLabel);
        }
    }

    TEST(TrafficChartLayoutTest, TwelveMonthsOldestFirstAcrossAYearWithGapsEmpty)
    {
        // The window ends at the newest record, not at today, and reaches back eleven months, from
        // 2025-02 to 2024-03.
        Records records { MonthFlowData("2025-02", 10, 400, 0, 100), MonthFlowData("2024-12", 0, 200, 0, 0),
            MonthFlowData("2023-01", 0, 999999, 0, 0) };
        TrafficChartLayout layout(records, { 300, 170 });
        ASSERT_EQ(layout.months().size(), 12u);
        EXPECT_EQ(layout.months().front().key, "2024-03");
        EXPECT_EQ(layout.months().back().key, "2025-02");
        EXPECT_EQ(layout.months().back().label, "02");
        // 2023 is out of the window and does not stretch the axis.
        EXPECT_EQ(layout.axisMaximum(), 400u);
        EXPECT_EQ(layout.ticks().front().label, "0");
        EXPECT_EQ(layout.ticks().back().label, "400B");
        // y grows downwards, so the highest tick has the smallest y, that of the plot's upper
        // edge.
        EXPECT_DOUBLE_EQ(layout.ticks().back().y, layout.plotArea().y());

        kit::Rect plot = layout.plotArea();
        const auto& february = layout.months().back();
        // The series run received, sent for Wi-Fi and then for cellular, while the constructor
        // takes sent first. On an axis of 400 the 400 fills the plot and the 100 a quarter of it.
        EXPECT_EQ(february.values, (std::array<std::uint32_t, 4> { 400, 10, 100, 0 }));
        EXPECT_DOUBLE_EQ(february.bars[0].height(), plot.height());
        EXPECT_DOUBLE_EQ(february.bars[2].height(), plot.height() / 4);
        EXPECT_DOUBLE_EQ(february.bars[0].maxY(), plot.maxY());
        EXPECT_EQ(february.bars[3].height(), 0);
        // January 2025 had no pass: an empty group between December and February.
        for (const auto& bar : layout.months()[10].bars)
            EXPECT_EQ(bar.height(), 0);
        // Groups side by side inside the plot, bars of a group in series order.
        EXPECT_GE(layout.months().front().bars[0].x(), plot.x());
        // The tolerance allows for rounding when the group widths are added up as doubles.
        EXPECT_LE(february.bars[3].maxX(), plot.maxX() + 1e-9);
        EXPECT_LT(february.bars[0].x(), february.bars[1].x());
    }

    // A screen tall enough to hold the chart above this month's rows keeps it in the table.
    TEST_F(TrafficScreenTest, ChartFollowsEachPassAndScrollsWithTheTable)
    {
        // Screen and window are both enlarged before the view is built, since the room for the
        // chart is worked out from the size.
        kit::Screen::main().setSize({ 320, 960 });
        _window->setFrame({ 0, 0, 320, 960 });
        // The main screen is shared by the tests, so the destructor puts its size back even when
        // an ASSERT leaves the test early.
        struct ScreenBack {
            ~ScreenBack() { kit::Screen::main().setSize({ 320, 480 }); }
        } screenBack;
        ASSERT_TRUE(FlowDataArchive::archive(
            Records { MonthFlowData("2025-02", 0, 2000, 0, 0), MonthFlowData("2025-01", 0, 1000, 0, 0) })
                        .writeFile(FlowDataDetector::ledgerPath(), PlistValue::Format::Binary));
        makeDetector();
        showScreenAndFinishPass();
        auto chart = _screen->chartView();
        ASSERT_TRUE(chart);
        EXPECT_TRUE(chart->isDescendantOf(table().tableHeaderView().get()));
        const auto& months = chart->chartLayout()->months();
        EXPECT_EQ(months.back().key, "2025-03");
        // March, added by the pass, is last at index 11, which puts February at 10.
        EXPECT_EQ(months[10].values[0], 2000u);
        // The bars are views of their own in the chart, where the layout put them.
        EXPECT_EQ(chart->barsOfMonth(10).at(0)->frame(), months[10].bars[0]);

        // Another pass in March: the chart is rebuilt with the new figures.
        _counters->setSums(0, 5000, 0, 0);
        // This pass is run directly, without a new appearance; the pending notices must be
        // delivered before the screen replaces its chart.
        _detector->updateStates();
        RunLoop::main().runPending();
        ASSERT_NE(_screen->chartView(), chart);
        EXPECT_EQ(_screen->chartView()->chartLayout()->months().back().values[0], 5000u);
    }

    TEST_F(TrafficScreenTest, PlanRowShowsTheUseAgainstThePlanAndSetsIt)
    {
        // Sent and received cellular bytes both count against the plan: 300 + 600 = 900 MB.
        _counters->setSums(0, 0, 300 * MB, 600 * MB);
        showScreenAndFinishPass();
        auto plan = _screen->planView();
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->valueLabel()->text(), "未设置");
        EXPECT_TRUE(plan->track()->isHidden());

        sim().tap(*plan);
        sim().settle();
        auto editor = std::dynamic_pointer_cast<DataPlanViewController>(_navigation->topViewController());
        ASSERT_TRUE(editor);
        // A wrong amount is refused with a word and nothing saved.
        editor->amountField()->setText("lots");
        sim().tap(*editor->saveButton());
        EXPECT_EQ(_navigation->topViewController(), editor);
        EXPECT_NE(kit::ViewQuery::findWithText(*editor->view(), "请输入如 2GB、500MB 的流量"), nullptr);
        EXPECT_FALSE(DataPlan::limit());

        sim().advance(3);
        editor->amountField()->setText("1GB");
        sim().tap(*editor->saveButton());
        sim().settle();
        // Returning from the editor is an appearance and starts another pass, which has to end
        // before the row is read.
        finishPass();
        EXPECT_EQ(DataPlan::limit(), GB);
        ASSERT_EQ(_navigation->topViewController(), _screen);
        plan = _screen->planView();
        EXPECT_EQ(plan->valueLabel()->text(), "1GB");
        EXPECT_FALSE(plan->track()->isHidden());
        // 900 MB of 1 GB: 87 %, past the warning.
        EXPECT_EQ(plan->usageLabel()->text(), "本月蜂窝数据已用 900MB / 1GB (87%)");
        // The bar uses the exact share, 900 / 1024 = 0.8789, while the text cuts it to 87 where
        // rounding would give 88.
        EXPECT_DOUBLE_EQ(plan->fill()->frame().width(), plan->track()->bounds().width() * 900.0 / 1024);
        EXPECT_EQ(plan->fill()->backgroundColor(), DataPlanView::fillColorFor(87));
    }

    TEST_F(TrafficScreenTest, PlanAlertIsShownOverTheScreen)
    {
        // 500 + 400 = 900 of 1000 bytes is 90 %, but the message names the 80 % mark that was
        // passed, not the current share.
        ASSERT_TRUE(DataPlan::setLimit(1000));
        _counters->setSums(0, 0, 500, 400);
        showScreenAndFinishPass();
        auto alert = kit::ViewQuery::findFirst<kit::AlertView>(*_window);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "流量提醒");
        EXPECT_EQ(alert->message(), "本月蜂窝数据已用900B，已达套餐1000B的80%");
        ASSERT_TRUE(sim().tapText("知道了"));
        sim().settle();
        EXPECT_FALSE(kit::ViewQuery::findFirst<kit::AlertView>(*_window));
    }

} // namespace
} // namespace veltrane::testsupport
