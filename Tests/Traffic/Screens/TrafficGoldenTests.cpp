// One golden picture per screen of the traffic area, drawn headless at scale 2 on the virtual clock.
#include "TrafficScreenTest.h"

#include "Render/RenderSetup.h"
#include "Support/Golden/GoldenPicture.h"
#include "Support/ScreenSizes.h"
#include "Traffic/DataPlan.h"
#include "Traffic/Screens/DataPlanViewController.h"

namespace veltrane::testsupport {
namespace {

    class TrafficGolden : public TrafficScreenTest {
    protected:
        void SetUp() override
        {
            // After the fixture's set-up, which leaves Kit on its plain measurer: these draw with Pango.
            TrafficScreenTest::SetUp();
            render::RenderSetup::install();
        }
        ::testing::AssertionResult matches(const std::string& name)
        {
            sim().settle();
            _window->layoutIfNeeded();
            return GoldenPicture::matchesScreen(*_window, "Traffic/" + name);
        }
    };

    TEST_F(TrafficGolden, LedgerWithChartAndPlan)
    {
        constexpr std::uint32_t MB = 1024 * 1024;
        ASSERT_TRUE(FlowDataArchive::archive({ MonthFlowData("2025-02", 40 * MB, 310 * MB, 12 * MB, 95 * MB),
                                                 MonthFlowData("2025-01", 25 * MB, 180 * MB, 20 * MB, 160 * MB) })
                        .writeFile(FlowDataDetector::ledgerPath(), PlistValue::Format::Binary));
        ASSERT_TRUE(DataPlan::setLimit(std::uint64_t { 1024 } * MB));
        makeDetector();
        _counters->setSums(8 * MB, 120 * MB, 30 * MB, 210 * MB);
        showScreenAndFinishPass();
        // The first pass ever counts the counters as they stand: 240 MB of cellular in March.
        EXPECT_TRUE(matches("Ledger"));
        // The same ledger on the other screens: rows, month bars and chart at one inset.
        for (const auto& screen : otherScreens()) {
            ScreenSizeScope size(screen.size);
            useWindowOfScreen();
            showScreenAndFinishPass();
            EXPECT_TRUE(matches("Ledger-" + screen.name));
        }
    }

    TEST_F(TrafficGolden, PlanScreen)
    {
        ASSERT_TRUE(DataPlan::setLimit(std::uint64_t { 2 } << 30));
        showScreenAndFinishPass();
        _screen->editDataPlan();
        EXPECT_TRUE(matches("DataPlan"));
    }

} // namespace
} // namespace veltrane::testsupport
